// Many pictures created, drawn, held, released, stopped and destroyed in a
// random order with small random pauses, pictures replaced while their
// painters run: nothing may hang, leak or race (the suite also runs under the
// sanitizers). A watchdog bounds the whole test.
#include <gtest/gtest.h>

#include <random>

#include "tests/gif/render/PainterSupport.h"
#include "tests/support/Watchdog.h"
#include "toolkit/Canvas.h"

namespace pixolo::test {
namespace {

const auto* const kUnit = ::testing::AddGlobalTestEnvironment(new GIFUnitEnvironment);

std::vector<Bytes> Fixtures() {
  std::vector<Bytes> gifs;
  // Disposal mix with transparency, looping for ever.
  TGifLayout mixed{8, 8, BasicColors(), 2, {}};
  for (int i = 0; i < 4; ++i) {
    Bytes pixels = Solid(6, 6, i + 1);
    pixels[7] = 7;
    mixed.Frames.push_back(Frame(i % 3, i % 2, 6, 6, pixels).WithDisposal(i).WithTransparent(7).WithDelay(1));
  }
  mixed.Frames[0] = mixed.Frames[0].WithLoop(0);
  gifs.push_back(EncodeGif(mixed));
  // Kept frames, no buffers, three passes.
  TGifLayout kept{16, 16, BasicColors(), 0, {}};
  for (int i = 0; i < 5; ++i) kept.Frames.push_back(Frame(i, i, 8, 8, Solid(8, 8, i + 1)).WithDelay(2));
  kept.Frames[0] = kept.Frames[0].WithLoop(3);
  gifs.push_back(EncodeGif(kept));
  // Larger frames: building them takes the painter's thread a while.
  TGifLayout large{120, 120, BasicColors(), 1, {}};
  for (int i = 0; i < 3; ++i)
    large.Frames.push_back(Frame(0, 0, 120, 120, Solid(120, 120, i + 2)).WithDisposal(2).WithDelay(1));
  large.Frames[0] = large.Frames[0].WithLoop(0);
  gifs.push_back(EncodeGif(large));
  // A still picture.
  gifs.push_back(EncodeGif({5, 5, BasicColors(), 0, {Frame(0, 0, 5, 5, Solid(5, 5, 3))}}));
  return gifs;
}

TEST(PainterStress, PicturesComeAndGoWhilePaintersRun) {
  Watchdog watchdog(240s, "the stress test");
  const std::vector<Bytes> fixtures = Fixtures();
  std::mt19937 random(20240611);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto screen = FilledBitmap(64, 64, clWhite);
  auto window = FilledBitmap(64, 64, clBlack);
  TCanvas windowCanvas(*window, TCanvas::Kind::Window);
  TCanvas* canvases[2] = {&screen->Canvas(), &windowCanvas};
  std::vector<std::unique_ptr<TGIFImage>> images(3);
  std::vector<TGIFPainter*> extraSlots(3, nullptr);
  int draws = 0;

  for (int step = 0; step < 1000; ++step) {
    auto& image = images[static_cast<std::size_t>(pick(3))];
    switch (pick(12)) {
      case 0:
      case 1: {  // a new picture in place of the old one, whose painters may run
        image = LoadGif(fixtures[static_cast<std::size_t>(pick(static_cast<int>(fixtures.size())))]);
        const int speeds[] = {100, 400, 1000, -1};
        image->SpeedPercent = speeds[pick(4)];
        if (pick(4) == 0) image->PaintFlags.Include(gpRepeatForever);
        if (pick(6) == 0) image->PaintFlags.Include(gpUnbuffered);
        if (pick(8) == 0) image->PaintFlags.Exclude(gpTransparency);
        break;
      }
      case 2:
      case 3:
      case 4:
        if (image) {
          const int x = pick(16), y = pick(16);
          image->Draw(*canvases[pick(2)], Rect(x, y, x + 8 + pick(40), y + 8 + pick(40)));
          ++draws;
        }
        break;
      case 5:
        if (image) image->SuspendPainters();
        break;
      case 6:
        if (image) image->ResumePainters();
        break;
      case 7:
        image.reset();
        break;
      case 8:
        if (image) {
          switch (pick(3)) {
            case 0:
              image->StopPainters();
              break;
            case 1:
              image->StopViewPainter();
              break;
            default:
              image->KillThreadedPainters();
          }
        }
        break;
      case 9:
        // A one-frame picture is played synchronously, here; at a speed of 0
        // or less that waits 12 s, which is not what this test is about.
        if (image && image->FrameList().ItemCount() > 1) {
          TGIFPainter* painter = image->CreatePainter(nullptr, *canvases[pick(2)], image->PaintFlags,
                                                      Rect(0, 0, 10 + pick(50), 10 + pick(50)));
          if (painter != nullptr) painter->ResumePainting();
        }
        break;
      case 10:
        if (image) image->DropScreenBitmap();
        break;
      default:
        PumpUntil([] { return false; }, std::chrono::milliseconds(pick(4)));
    }
    if (pick(3) == 0) CheckSynchronize();
  }
  for (auto& image : images) image.reset();
  EXPECT_TRUE(DrainPainters(30s));
  EXPECT_GT(draws, 50);
}

}  // namespace
}  // namespace pixolo::test
