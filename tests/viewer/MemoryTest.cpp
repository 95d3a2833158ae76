// Stepping through many pictures keeps only the picture on show: the heap in
// use after hundreds of steps is what it was after the first round.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QComboBox>
#include <filesystem>
#include <memory>

#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "viewer/Image.h"
#include "viewer/uGifForm.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pixolo {
namespace {

// Bytes the program holds on the heap now (freed memory the allocator keeps
// for reuse does not count).
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

TEST(ViewerMemory, SteppingThroughFiveHundredPicturesStaysFlat) {
  test::TTestFolder folder;
  constexpr int kFiles = 50;
  constexpr int kRounds = 10;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%03d.%s", i, i % 2 == 0 ? "bmp" : "jpg");
    // Sizes differ, so the back buffer is made anew at most steps.
    if (i % 2 == 0)
      test::WriteBmp(folder.File(name), 200 + i, 150 + i, clWhite, clRed);
    else
      test::WriteJpeg(folder.File(name), 180 + i, 120 + i);
  }
  test::TFakeServices services;
  auto form = std::make_unique<TGifForm>(services, std::vector<std::string>{folder.File("p000.bmp")});
  form->show();

  const auto oneRound = [&] {
    for (int i = 1; i < kFiles; ++i) {
      form->NextBtnClick(nullptr);
      form->theImage->BackBuffer();
      form->theImage->repaint();
    }
    // Back to the start through the drop-down list, as a user would.
    form->FileCombo->setCurrentIndex(0);
    emit form->FileCombo->activated(0);
    form->theImage->BackBuffer();
    form->theImage->repaint();
  };
  oneRound();
  const std::size_t afterFirstRound = HeapInUse();
  for (int round = 1; round < kRounds; ++round) oneRound();
  const std::size_t afterAll = HeapInUse();

  EXPECT_TRUE(services.Errors.empty());
  // One picture of these sizes holds about 100 to 200 KB; a leak of one per
  // step would add some 50 MB over the 450 further steps.
  EXPECT_LT(afterAll, afterFirstRound + 2 * 1024 * 1024)
      << "after the first round " << afterFirstRound << " bytes, after " << kFiles * kRounds << " steps "
      << afterAll;
  form.reset();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
}

}  // namespace
}  // namespace pixolo
