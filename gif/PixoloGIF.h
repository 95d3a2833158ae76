// The GIF unit: everything a user of the GIF picture needs.
//
//   TGIFUnit unit;                       // registers "GIF" with TPicture
//   TGIFImage gif;
//   gif.OnGIFWarning = ...;              // optional: non-fatal problems
//   gif.LoadFromFile("anim.gif");        // GIFException on bad data
//   for (int i = 0; i < gif.FrameList().ItemCount(); ++i) {
//     TGIFSubImage* frame = gif.FrameList().FrameAt(i);
//     // frame->Pixels(): FrameWidth x FrameHeight colour indexes into
//     // frame->EffectiveColorMap(); frame->GraphicControl(): delay, disposal,
//     // transparency
//   }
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
#include "toolkit/Streams.h"
