#include "gif/model/GIFUnit.h"

#include <memory>

#include "gif/model/ExtensionRegistry.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFUnitState.h"
#include "toolkit/Picture.h"
#include "toolkit/Screen.h"
#include "toolkit/Thread.h"

namespace pixolo {

namespace {

// A thread object that is never started. While one exists the toolkit keeps
// its hand-over queue, through which painter threads reach the window thread,
// so the waits of the GIF picture find it also while no painter runs.
class TIdleThread : public TThread {
 public:
  TIdleThread() : TThread(true) {}

 protected:
  void Execute() override {}
};

struct UnitLife {
  bool Started = false;
  std::unique_ptr<TIdleThread> IdleThread;
};

UnitLife& Life() {
  static UnitLife life;
  return life;
}

}  // namespace

void GIFUnitStart() {
  UnitLife& life = Life();
  if (life.Started) return;
  TGIFUnitState& state = GIFUnitState();
  TPicture::RegisterFileFormat(kGIFExtension, kGIFDescription, GraphicClassOf<TGIFImage>());
  state.ClipboardFormat = RegisterClipboardFormat(kGIFClipboardFormatName);
  TPicture::RegisterClipboardFormat(state.ClipboardFormat, GraphicClassOf<TGIFImage>());
  state.PaletteDisplay = ScreenBitsPerPixel() * ScreenPlanes() < 9;
  life.IdleThread = std::make_unique<TIdleThread>();
  life.Started = true;
}

void GIFUnitEnd() {
  UnitLife& life = Life();
  if (!life.Started) return;
  FreeExtensionRegistries();
  TPicture::UnregisterGraphicClass(GraphicClassOf<TGIFImage>());
  life.IdleThread.reset();
  life.Started = false;
}

bool GIFUnitStarted() {
  return Life().Started;
}

}  // namespace pixolo
