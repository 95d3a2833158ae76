// Draws the viewer's built-in pictures and writes them beside this file:
//   glyphs.bmp   the image list: 13 glyphs of 16 x 16 side by side, black
//                is their transparent colour
//   logo.bmp     the home-page link, 74 x 16, 8 bits: white lettering on red
//   glyphs@2x.bmp, logo@2x.bmp
//                the same drawings at twice the size, for screens that scale
//                by 2: drawn, not enlarged, so their edges stay sharp
//   pixolo.png   the program's icon, 64 x 64
// They are committed; run this again after changing a drawing:
//   cmake --build build --target pixolo-make-resources
//   QT_QPA_PLATFORM=offscreen ./build/bin/pixolo-make-resources viewer/resources
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kGlyph = 16;

const QColor kOutline(48, 48, 56);
const QColor kFolder(236, 196, 60);
const QColor kFolderLight(255, 228, 120);
const QColor kFolderEdge(128, 92, 8);

void Poly(QPainter& p, std::initializer_list<QPoint> points, const QColor& fill, const QColor& edge) {
  p.setPen(edge);
  p.setBrush(fill);
  p.drawPolygon(QPolygon(QList<QPoint>(points)));
}

void Box(QPainter& p, QRect r, const QColor& fill, const QColor& edge) {
  p.setPen(edge);
  p.setBrush(fill);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void ClosedFolder(QPainter& p) {
  Poly(p, {{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}, kFolder, kFolderEdge);
  p.setPen(kFolderLight);
  p.drawLine(2, 6, 13, 6);
}

void OpenFolder(QPainter& p) {
  Poly(p, {{1, 5}, {5, 5}, {6, 7}, {11, 7}, {11, 14}, {1, 14}}, kFolder, kFolderEdge);
  Poly(p, {{3, 9}, {15, 9}, {12, 14}, {1, 14}}, kFolderLight, kFolderEdge);
  // The curved arrow: out of the folder, up and over to the right.
  p.setPen(QPen(QColor(0, 140, 40), 2));
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(5, 7);
  arc.quadTo(6, 1, 12, 2);
  p.drawPath(arc);
  Poly(p, {{11, 0}, {15, 3}, {11, 5}}, QColor(0, 170, 50), QColor(0, 100, 30));
}

void Door(QPainter& p, bool arrowIn) {
  Box(p, QRect(6, 1, 9, 15), QColor(70, 70, 90), kOutline);                                  // the doorway
  Poly(p, {{6, 1}, {10, 3}, {10, 15}, {6, 15}}, QColor(196, 132, 64), QColor(110, 60, 20));  // the open leaf
  p.setPen(QColor(250, 220, 80));
  p.drawPoint(9, 9);  // the handle
  const QColor fill = arrowIn ? QColor(0, 170, 60) : QColor(210, 40, 30);
  const QColor edge = arrowIn ? QColor(0, 90, 30) : QColor(120, 10, 10);
  if (arrowIn)
    Poly(p, {{0, 7}, {3, 7}, {3, 5}, {6, 8}, {3, 11}, {3, 9}, {0, 9}}, fill, edge);
  else
    Poly(p, {{6, 7}, {3, 7}, {3, 5}, {0, 8}, {3, 11}, {3, 9}, {6, 9}}, fill, edge);
}

void Arrow(QPainter& p, bool left) {
  const std::vector<QPoint> right{{14, 8}, {8, 2}, {8, 5}, {1, 5}, {1, 11}, {8, 11}, {8, 14}};
  QPolygon shape;
  for (const QPoint& point : right) shape << (left ? QPoint(15 - point.x(), point.y()) : point);
  p.setPen(QColor(0, 40, 140));
  p.setBrush(QColor(30, 110, 230));
  p.drawPolygon(shape);
}

void Play(QPainter& p) {
  Poly(p, {{4, 2}, {13, 8}, {4, 14}}, QColor(20, 190, 40), QColor(0, 100, 20));
}

void Pause(QPainter& p) {
  Box(p, QRect(3, 3, 4, 11), QColor(30, 90, 230), QColor(0, 30, 130));
  Box(p, QRect(9, 3, 4, 11), QColor(30, 90, 230), QColor(0, 30, 130));
}

void Floppy(QPainter& p) {
  Poly(p, {{1, 1}, {14, 1}, {15, 2}, {15, 15}, {1, 15}}, QColor(50, 70, 150), QColor(20, 30, 80));
  Box(p, QRect(4, 1, 8, 5), QColor(200, 200, 208), QColor(110, 110, 120));   // the metal shutter
  Box(p, QRect(9, 2, 2, 3), QColor(50, 70, 150), QColor(50, 70, 150));       // its window
  Box(p, QRect(3, 8, 10, 7), QColor(250, 250, 250), QColor(160, 160, 170));  // the label
  p.setPen(QColor(150, 150, 220));
  p.drawLine(4, 10, 11, 10);
  p.drawLine(4, 12, 11, 12);
}

void Sheet(QPainter& p, const QColor& pin) {
  Poly(p, {{2, 2}, {10, 2}, {13, 5}, {13, 15}, {2, 15}}, QColor(252, 252, 252), QColor(100, 100, 110));
  Poly(p, {{10, 2}, {10, 5}, {13, 5}}, QColor(210, 210, 215), QColor(100, 100, 110));  // the folded corner
  Box(p, QRect(4, 6, 8, 7), QColor(150, 200, 250), QColor(150, 200, 250));             // sky
  Poly(p, {{4, 12}, {6, 9}, {8, 11}, {10, 8}, {11, 9}, {11, 12}}, QColor(40, 160, 60), QColor(30, 120, 40));
  p.setPen(QColor(250, 210, 40));
  p.drawPoint(6, 7);
  // The pin's head, with a spot of light.
  p.setPen(pin.darker(160));
  p.setBrush(pin);
  p.drawEllipse(QRect(6, 0, 4, 4));
  p.setPen(QColor(255, 255, 255));
  p.drawPoint(7, 1);
}

// Several pictures: a plain sheet behind one with a green pin.
void Sheets(QPainter& p) {
  Poly(p, {{6, 1}, {15, 1}, {15, 12}, {6, 12}}, QColor(236, 236, 240), QColor(100, 100, 110));
  p.save();
  p.translate(-2, 1);
  p.setClipRect(2, 0, 12, 15);
  Sheet(p, QColor(30, 170, 40));
  p.restore();
}

QImage Glyphs(int scale) {
  const std::vector<std::function<void(QPainter&)>> drawings{
      OpenFolder,
      ClosedFolder,
      [](QPainter& p) { Door(p, true); },
      [](QPainter& p) { Door(p, false); },
      [](QPainter& p) { Arrow(p, true); },
      [](QPainter& p) { Arrow(p, false); },
      Play,
      Pause,
      Floppy,
      [](QPainter& p) { Sheet(p, QColor(0, 200, 220)); },
      [](QPainter& p) { Sheet(p, QColor(220, 20, 20)); },
      [](QPainter& p) { Sheet(p, QColor(20, 40, 220)); },
      Sheets,
  };
  QImage strip(kGlyph * scale * static_cast<int>(drawings.size()), kGlyph * scale, QImage::Format_RGB32);
  strip.fill(Qt::black);
  QPainter painter(&strip);
  // No blending: black is the transparent colour, a dark fringe would show.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.scale(scale, scale);
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    painter.save();
    painter.translate(static_cast<int>(i) * kGlyph, 0);
    painter.setClipRect(0, 0, kGlyph, kGlyph);
    drawings[i](painter);
    painter.restore();
  }
  return strip;
}

QImage Logo(int scale) {
  const QColor red(204, 0, 0);
  QImage logo(74 * scale, 16 * scale, QImage::Format_RGB32);
  logo.fill(red);
  QPainter painter(&logo);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12 * scale);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Zinnowa"));
  painter.end();
  // 8 bits: the shades between the red ground and the white lettering.
  QList<QRgb> table;
  for (int i = 0; i < 256; ++i) {
    const auto mix = [i](int from) { return from + (255 - from) * i / 255; };
    table.push_back(qRgb(mix(red.red()), mix(red.green()), mix(red.blue())));
  }
  return logo.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

QImage ProgramIcon() {
  QImage icon(64, 64, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(70, 70, 80), 2));
  p.setBrush(QColor(252, 252, 252));
  p.drawRoundedRect(QRectF(6, 4, 52, 56), 4, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 200, 250));
  p.drawRect(QRectF(12, 12, 40, 34));
  p.setBrush(QColor(40, 160, 60));
  p.drawPolygon(QPolygonF(QList<QPointF>{{12, 46}, {22, 28}, {32, 38}, {40, 24}, {52, 40}, {52, 46}}));
  p.setBrush(QColor(250, 210, 40));
  p.drawEllipse(QPointF(20, 20), 4, 4);
  p.setBrush(QColor(204, 0, 0));
  p.drawEllipse(QPointF(32, 6), 5, 5);
  return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: pixolo-make-resources FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const bool written = Glyphs(1).save(folder.filePath(QStringLiteral("glyphs.bmp")), "BMP") &&
                       Glyphs(2).save(folder.filePath(QStringLiteral("glyphs@2x.bmp")), "BMP") &&
                       Logo(1).save(folder.filePath(QStringLiteral("logo.bmp")), "BMP") &&
                       Logo(2).save(folder.filePath(QStringLiteral("logo@2x.bmp")), "BMP") &&
                       ProgramIcon().save(folder.filePath(QStringLiteral("pixolo.png")), "PNG");
  if (!written) {
    std::fprintf(stderr, "pixolo-make-resources: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
