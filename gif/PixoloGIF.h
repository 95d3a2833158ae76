// PixoloGIF.h: the GIF picture library, one header for the programs that use it.
//
// TGIFImage (namespace pixolo, like everything here) is a picture of the
// toolkit (TGraphic): the parsed GIF, a header with the logical screen and
// the global colour table, and frames (TGIFSubImage) that keep their colour
// indexes as the file stores them. Colours are TColor, 0x00BBGGRR. Loading,
// drawing and the painters' control belong to the window thread, the thread
// that started the program. Keep a TGIFUnit for the whole run: it registers
// the GIF with TPicture and keeps the hand-over queue that painters need.
//
// Loading
//   TGIFUnit unit;
//   TGIFImage gif;
//   gif.LoadFromFile("anim.gif");
//   TFileStream file("anim.gif", fmOpenRead | fmShareDenyWrite);
//   gif.LoadFromStream(file);                     // any TStream; memory of yours:
//   TCustomMemoryStream bytes(std::span<const std::uint8_t>(data, size));
//   TPicture picture;                             // any registered picture: GIF, BMP,
//   picture.LoadFromFile("photo.jpg");            // JPEG, PNG, ICO, SVG (by extension)
//   auto* asGif = dynamic_cast<TGIFImage*>(picture.Graphic());  // nullptr: not a GIF
//
// Frames
//   for (int i = 0; i < gif.FrameList().ItemCount(); ++i) {
//     TGIFSubImage& frame = *gif.FrameList().FrameAt(i);
//     TRect where = frame.FrameRect();            // on the logical screen, gif.Width() x gif.Height()
//     std::uint8_t index = frame.PixelAt(x, y);   // frame.Pixels(): FrameHeight() rows of
//                                                 // FrameWidth() indexes, no padding
//     TColor colour = frame.EffectiveColorMap().ColorAt(index);  // the local table, else the global one
//     if (TGIFGraphicControlExtension* control = frame.GraphicControl()) {
//       control->FrameDelay();                    // hundredths of a second
//       control->FrameDisposal();                 // fdKeep, fdRestoreBackground, ...
//       bool seeThrough = control->HasTransparency() && index == control->TransparentIndex();
//     }
//   }
// gif.Header() holds the screen descriptor (BackgroundIndex(), PixelAspect()),
// gif.GlobalColors() the global table, frame.ExtensionBlocks() the blocks in
// front of a frame in stream order; FirstLoopCount(gif) is the looping
// extension's count, if there is one.
//
// Drawing on a toolkit canvas, stretched to the rectangle:
//   TBitmap target(gif.Width(), gif.Height());    // 32 bits per pixel
//   gif.Draw(target.Canvas(), Rect(0, 0, target.Width(), target.Height()));
//   frame.DrawFrame(target.Canvas(), Rect(0, 0, gif.Width(), gif.Height()), true, false);  // one frame
// gif.PaintFlags decide: gpTransparency lets the canvas show through
// transparent pixels, gpTiled tiles instead of stretching. One frame, or a
// picture without gpAnimated, draws frame 0. An animation is composed by a
// view painter into the picture's screen bitmap: Draw returns once the first
// frame is there, OnChange fires as each later one arrives, and Draw again
// shows it. StopPainters() ends the animation.
//
// Animating on a canvas of your own: a painter (gif/render/GIFPainter.h).
//   gif.OnFrameShown = [](TObject* sender) {      // on the window thread
//     std::printf("frame %d\n", static_cast<TGIFPainter*>(sender)->FrameIndex());
//   };
//   TGIFPainter* painter = nullptr;               // the slot; nullptr again once it has ended
//   TGIFPaintFlags flags = gif.PaintFlags;        // gpThreaded, gpAnimated, gpRepeat, ... by default
//   gif.CreatePainter(&painter, target.Canvas(), flags, Rect(0, 0, gif.Width(), gif.Height()));
//   if (painter != nullptr) painter->ResumePainting();
//   if (painter != nullptr) painter->StopPainting();  // or gif.StopPainters() for all of them
// Without gpThreaded, CreatePainter plays the animation before it returns.
// gpRepeat plays the passes the looping extension asks for, gpRepeatForever
// loops regardless. The events (OnAnimationStart, OnFrameDue, OnFrameShown,
// OnRepeat, OnAnimationEnd) are copied into each painter as it is created;
// their sender is the painter. SpeedPercent scales the delays (0 holds the
// first frame, below 0 nothing waits); SuspendPainters and ResumePainters
// hold and release threaded painters.
//
// Threads. A threaded painter keeps time on a thread of its own but hands
// every drawing step, every event and its clean-up to the window thread and
// waits until it has run there, so the window thread must drain the queue:
//   SetWakeMainThread([] { /* ask your event loop to call CheckSynchronize() */ });
//   CheckSynchronize();                           // runs what is queued
//   int exitCode = 0;
//   RunHandOversUntil([&] { return painter == nullptr; }, exitCode);  // blocks until it ended
// A painter's run that fails ends, and its exception goes to the handler of
// SetApplicationExceptionHandler on the window thread; none leaves a thread.
//
// Saving: the picture as it stands, as GIF87a unless a frame needs 89a.
//   gif.SaveToFile("out.gif");
//   TMemoryStream out;
//   gif.SaveToStream(out);                        // out.Bytes()
//   gif.EncoderKind = ekRunLength;                // codes runs of one colour only; ekLZW by default
//
// Converting pictures into frames: AddFrame appends a frame made of a
// TBitmap or any TGraphic (a TPicture's Graphic()), and the logical screen
// grows to hold it. A bitmap of 8 bits or fewer keeps its colour table; any
// other picture is reduced to one by the picture's settings:
//   gif.ReductionMethod = redOctree;              // redWebCube by default; redNone keeps the
//   gif.ReductionBitCount = 8;                    // colours (at most 256); 2^8 octree colours
//   gif.DitherKind = dkFloydSteinberg;            // dkClosest by default: no dithering
//   TGIFSubImage& made = *gif.FrameList().FrameAt(gif.AddFrame(*picture.Graphic()));
//   auto timing = std::make_unique<TGIFGraphicControlExtension>(&made);
//   timing->SetFrameDelay(10);
//   made.ExtensionBlocks().Append(std::move(timing));
//
// Errors are exceptions of the toolkit's family (toolkit/Exceptions.h): a
// fixed message (what(), Message()) and a FailureKind to compare (Kind()).
//   try {
//     gif.LoadFromStream(file);
//   } catch (const GIFException& e) {             // bad GIF data; also an EInvalidGraphic
//     if (e.Kind() == FailureKind::GIFPrematureEnd) { /* cut short */ }
//   } catch (const EOutOfMemory&) {               // over the picture's memory budget
//   } catch (const Exception& e) {                // the file (EFOpenError), anything else
//     std::fprintf(stderr, "%s\n", e.what());
//   }
// A failed load sets the stream back to where loading began. Warnings are
// damaged data that reading goes on after:
//   gif.OnGIFWarning = [](TObject*, int, const std::string& message) { std::puts(message.c_str()); };
//   GIFImageDefaults().OnGIFWarning = gif.OnGIFWarning;  // for pictures created afterwards
//
// Memory. Each pixel buffer a picture allocates (indexes, frame bitmaps and
// masks, the screen bitmap, painter buffers) counts against one budget, 1 GiB
// unless set, checked before allocating: a request over it fails with
// EOutOfMemory and allocates nothing.
//   gif.SetMaxPixelMemory(std::int64_t{64} << 20);  // before loading a file of unknown origin
//   GIFImageDefaults().MaxPixelMemory = std::int64_t{256} << 20;  // pictures created afterwards
//   TBitmap::SetMaxPixelBytes(std::int64_t{256} << 20);           // each toolkit bitmap
//
// Building against the installed library (cmake --install build --prefix P),
// which is C++20 and takes "gif/PixoloGIF.h" from P/include/pixolo:
//   find_package(Pixolo 1.1 CONFIG REQUIRED)      # with CMAKE_PREFIX_PATH=P
//   target_link_libraries(app PRIVATE Pixolo::gif)
//   c++ -std=c++20 app.cpp $(pkg-config --cflags --static --libs pixolo)  # PKG_CONFIG_PATH=P/lib/pkgconfig
//
// Besides the model's headers this one includes the painter
// (gif/render/GIFPainter.h) and the toolkit's bitmaps, canvas, picture
// container, streams and threads.
#pragma once

#include "gif/model/ExtensionRegistry.h"
#include "gif/model/GIFApplicationExtension.h"
#include "gif/model/GIFColorMap.h"
#include "gif/model/GIFCommentExtension.h"
#include "gif/model/GIFException.h"
#include "gif/model/GIFExtension.h"
#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFHeader.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFItem.h"
#include "gif/model/GIFList.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFSettings.h"
#include "gif/model/GIFSubImage.h"
#include "gif/model/GIFTextExtension.h"
#include "gif/model/GIFTrailer.h"
#include "gif/model/GIFUnit.h"
#include "gif/model/GIFVersion.h"
#include "gif/model/LZWDecoder.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"
#include "toolkit/Thread.h"
