// pixolo-svg-render CPU_SECONDS ADDRESS_SPACE_BYTES: the SVG drawing helper.
// The toolkit starts one for each document it measures or draws, with its
// standard input and output one end of a socket (toolkit/SvgFenceProtocol.h);
// the limits come first, before any byte of the document is read
// (Sandbox.h). Whatever librsvg does with a hostile document (a panic, an
// abort, endless work, runaway memory), it ends here: the toolkit sees the
// socket close or the time run out and fails that picture alone.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "toolkit/SvgFenceProtocol.h"
#include "toolkit/fence/RsvgDrawing.h"
#include "toolkit/fence/Sandbox.h"

namespace pixolo::fence {

namespace {

constexpr int kRequests = 0;
constexpr int kAnswers = 1;

bool ReadAll(void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t n = ::read(kRequests, out, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(const void* buffer, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t n = ::write(kAnswers, in, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    in += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool Answer(TSvgStatus status, double width = 0, double height = 0) {
  const TSvgAnswer answer{status, width, height};
  return WriteAll(&answer, sizeof answer);
}

bool Plausible(const TSvgRequest& request) {
  if (request.Magic != kSvgRequestMagic || request.DocumentBytes > kSvgMaxDocumentBytes) return false;
  if (request.Kind == TSvgRequestKind::Measure) return true;
  return request.Kind == TSvgRequestKind::Render && request.Width >= 0 && request.Height >= 0;
}

// Lays the document over each tile the toolkit sends and sends it back.
bool RenderTiles(const TRsvgDrawing& drawing, const TSvgRequest& request) {
  std::vector<std::uint8_t> pixels;
  for (const TSvgTile& tile : SvgTiles(request.Width, request.Height)) {
    pixels.resize(static_cast<std::size_t>(tile.Bytes()));
    if (!ReadAll(pixels.data(), pixels.size())) return false;
    if (!drawing.Render(pixels, tile.Width, tile.Height, request.X - tile.Left, request.Y - tile.Top,
                        request.ScaleX, request.ScaleY))
      return false;
    if (!WriteAll(pixels.data(), pixels.size())) return false;
  }
  return true;
}

int Serve() {
  TSvgRequest request;
  if (!ReadAll(&request, sizeof request)) return 1;
  if (!Plausible(request)) return Answer(TSvgStatus::BadRequest) ? 0 : 1;
  std::vector<std::uint8_t> document(static_cast<std::size_t>(request.DocumentBytes));
  if (!ReadAll(document.data(), document.size())) return 1;
  std::unique_ptr<TRsvgDrawing> drawing;
  try {
    drawing = std::make_unique<TRsvgDrawing>(document);
  } catch (const std::exception&) {
    return Answer(TSvgStatus::Invalid) ? 0 : 1;
  }
  if (!Answer(TSvgStatus::Ok, drawing->Width(), drawing->Height())) return 1;
  if (request.Kind == TSvgRequestKind::Measure) return 0;
  return RenderTiles(*drawing, request) ? 0 : 1;
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

}  // namespace pixolo::fence

int main(int argc, char** argv) {
  using namespace pixolo::fence;
  TSandboxLimits limits;
  if (argc != 3 || !ParseNumber(argv[1], limits.CpuSeconds) ||
      !ParseNumber(argv[2], limits.AddressSpaceBytes))
    return 2;
  if (!EnterSandbox(limits)) return 3;
  return Serve();
}
