// A palette fitted to a picture's colours for the least squared error.
//
// It starts from a variance-minimising split of the colours (the cut of
// Wu's quantiser, taken over the histogram's points rather than a coarse
// grid): the box whose colours are furthest from their mean is cut, across
// the channel and at the place that leaves the two halves' summed squared
// error least, until there are as many boxes as colours. The boxes' means are
// then refined by rounds of k-means (Lloyd's rounds) over the weighted
// points: each point goes to its nearest colour, each colour to the mean of
// its points; neither step can increase the total error. A colour left
// without points moves to the point that is worst served.
//
// Error is plain squared distance in red, green and blue, with the pixel
// counts as weights: what the file's pixels are compared by. A colour that
// holds most of its group's pixels is kept exactly instead of being pulled
// toward the few around it, so a screenshot's background stays its colour.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gif/write/ColorHistogram.h"
#include "toolkit/Palette.h"

namespace pixolo {

// A palette colour while it is being fitted.
struct TFittedColor {
  double Red = 0;
  double Green = 0;
  double Blue = 0;
};

class TPaletteFitter {
 public:
  // Rounds of k-means when none are named: enough to settle a photograph's
  // palette (later rounds change it by less than a hundredth of a dB).
  static constexpr int kDefaultRounds = 12;

  // threads: for the rounds' assignments (0: one per processor); the result
  // is the same for any number.
  explicit TPaletteFitter(std::span<const TColorPoint> points, int threads = 1);

  // At most colours means of boxes (fewer when there are fewer points, or
  // when boxes of one colour cannot be cut).
  std::vector<TFittedColor> Split(int colours) const;
  // One round: points to their nearest colour, colours to their points' mean.
  // Answers the total weighted squared error after the round.
  double Refine(std::vector<TFittedColor>& colours);
  // Rounds until the error improves by less than a thousandth, at most rounds.
  void RefineUntilSettled(std::vector<TFittedColor>& colours, int rounds = kDefaultRounds);
  // The total weighted squared error of the points against their nearest colour.
  double TotalError(std::span<const TFittedColor> colours) const;
  // The palette entries: each colour rounded, or the exact colour that holds
  // most of its points' weight.
  std::vector<TPaletteEntry> Entries(std::span<const TFittedColor> colours);

 private:
  void Assign(std::span<const TFittedColor> colours);
  template <class Visit>
  void ForEachChunk(const Visit& visit) const;
  std::vector<TColorPoint> points_;
  int threads_;
  // The colour each point went to in the last assignment.
  std::vector<std::uint32_t> owner_;
};

// Split, refine and round in one: at most colours entries.
std::vector<TPaletteEntry> FitPaletteEntries(std::span<const TColorPoint> points, int colours,
                                             int rounds = TPaletteFitter::kDefaultRounds, int threads = 1);

}  // namespace pixolo
