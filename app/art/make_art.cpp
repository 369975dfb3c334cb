// Draws the program's own artwork: the icons the windows name and the main
// menu's background picture. Run once after changing a drawing and commit
// what it writes:
//
//   cmake --build build --target fb_make_art && build/app/fb_make_art app/art
//
// Icons are 48x48 PNG files named after the icon in lower case ("DOOR2.ICO"
// -> door2.png); the backgrounds are menu_back.jpg (the main menu) and
// frame_back.jpg (the main frame).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// Edge length in pixels of every icon; the tile margins, every drawing's coordinates and the text
// rectangle in sign all assume this 48-pixel square.
constexpr int kSize = 48;

// Every icon: a rounded tile in its colour with a white drawing on it.
QImage tile(QColor colour, const std::function<void(QPainter&)>& draw) {
    // The alpha channel lets the corners outside the rounded tile stay transparent after this
    // fill. The tile leaves a 2-pixel margin on each side (2 + 44 + 2 = 48).
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient runs from a lighter top (lighter(135)) to a darker bottom (darker(115))
    // of the same colour, which shades the tile.
    QLinearGradient g(0, 0, 0, kSize);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(160), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, kSize - 4, kSize - 4), 9, 9);
    // Each draw callback starts with this white round-capped pen and no brush. Callbacks that fill
    // shapes set their own brush.
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return img;
}

// Round caps and joins match the tile's default pen, so a stroke of another width keeps the same
// rounded ends.
QPen line(qreal width, QColor c = Qt::white) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The tick is shared by ptich, ptich1 and waok. Its 5-pixel pen makes it heavier than most of the
// other drawings.
void tick(QPainter& p) {
    p.setPen(line(5));
    p.drawPolyline(QPolygonF({{13, 25}, {21, 33}, {36, 15}}));
}

// A 7-pixel ring at (16,24), a shaft to x = 38 and two teeth of different lengths. It is shared by
// kluch and kluch2.
void key(QPainter& p) {
    p.setPen(line(3.5));
    p.drawEllipse(QPointF(16, 24), 7, 7);
    p.drawLine(QPointF(23, 24), QPointF(38, 24));
    p.drawLine(QPointF(33, 24), QPointF(33, 30));
    p.drawLine(QPointF(38, 24), QPointF(38, 31));
}

void person(QPainter& p, qreal x, qreal y, qreal s) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(x, y), 4 * s, 4 * s);
    QPainterPath body;
    body.moveTo(x - 7 * s, y + 16 * s);
    // Two quadratic curves meet at the top of the shoulders (x, y + 5s). Closing the path draws
    // the flat base between the two feet.
    body.quadTo(x - 7 * s, y + 5 * s, x, y + 5 * s);
    body.quadTo(x + 7 * s, y + 5 * s, x + 7 * s, y + 16 * s);
    body.closeSubpath();
    p.drawPath(body);
}

// Qt picks the format from the file extension. A failure is only printed to stderr, and the run
// carries on with the next file.
void save(const QImage& img, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    if (!img.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A key of the calculator: its sign in white on the tile.
QImage sign(QColor colour, const QString& text, int pixels) {
    // The text is centred in a rectangle 2 pixels shorter than the tile, which lifts the sign
    // slightly. The pixels argument sets the glyph size: 40 for most keys, 36 for C and 32 for %.
    return tile(colour, [&](QPainter& p) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(pixels);
        p.setFont(f);
        // This replaces the tile's round-capped pen with a plain white one for the text.
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, kSize, kSize - 2), Qt::AlignCenter, text);
    });
}

// Draws in a 640x432 design space and scales it to the requested size, so the picture stretches
// rather than being cropped.
QImage background(int width, int height) {
    // RGB32 has no alpha: the gradient fill covers every pixel, and the JPEG output keeps none.
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: for 720x460 the factors are 1.125 and about 1.065. For 640x432 both are 1.
    p.scale(width / 640.0, height / 432.0);
    QLinearGradient g(0, 0, 640, 432);
    g.setColorAt(0, QColor(0xF4, 0xEC, 0xD8));
    g.setColorAt(1, QColor(0xD9, 0xE4, 0xD2));
    p.fillRect(QRect(0, 0, 640, 432), g);
    // Ledger lines with a red margin, as in a household account book.
    p.setPen(QPen(QColor(0x9F, 0xB8, 0xCF, 110), 1));
    // Horizontal rules every 24 units from y = 36 through 420, which gives 17 lines.
    for (int y = 36; y < 432; y += 24)
        p.drawLine(0, y, 640, y);
    p.setPen(QPen(QColor(0xC8, 0x6B, 0x6B, 120), 2));
    // Together with the next line, this draws a double margin rule at x = 12 and x = 17.
    p.drawLine(12, 0, 12, 432);
    p.drawLine(17, 0, 17, 432);
    // A faint open book in the middle.
    p.setPen(QPen(QColor(0x8A, 0x6A, 0x3A, 70), 3));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 60));
    QPainterPath left, right;
    // Both pages start at the spine top (320,150) and end at its bottom (320,300). The left and
    // right paths mirror each other around x = 320.
    left.moveTo(320, 150);
    left.cubicTo(280, 125, 230, 125, 190, 140);
    left.lineTo(190, 290);
    left.cubicTo(230, 275, 280, 275, 320, 300);
    left.closeSubpath();
    right.moveTo(320, 150);
    right.cubicTo(360, 125, 410, 125, 450, 140);
    right.lineTo(450, 290);
    right.cubicTo(410, 275, 360, 275, 320, 300);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    // A radial glow centred in the design space (320,216) with radius 320. It fades from
    // translucent white to fully transparent at the rim.
    QRadialGradient glow(320, 216, 320);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    // The glow is filled last, so it lightens the lines and the book drawn before it.
    p.fillRect(QRect(0, 0, 640, 432), glow);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication must exist before fonts and text can be drawn with QPainter.
    QGuiApplication app(argc, argv);
    // The first argument is the output folder, and the current folder is the default. The folder
    // is not created, so if it is missing every save reports an error.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QColor green(0x3C, 0x9A, 0x4A), blue(0x3A, 0x6E, 0xB5), red(0xC0, 0x3A, 0x2E),
        gold(0xD4, 0x9A, 0x1E), brown(0x8A, 0x5A, 0x2B), teal(0x2E, 0x8C, 0x8C),
        purple(0x7A, 0x4E, 0xA8), grey(0x6E, 0x78, 0x84), orange(0xE0, 0x7A, 0x1F);

    // ptich and ptich1 differ only in tile colour, as kluch and kluch2 do further down.
    save(tile(green, tick), out, "ptich.png");
    save(tile(blue, tick), out, "ptich1.png");
    save(tile(grey,
              [](QPainter& p) {
                  p.setPen(line(3));
                  // Printer: the paper on top, a rounded body, and an output sheet below with one
                  // printed line.
                  p.drawRect(QRectF(15, 10, 18, 10));
                  p.drawRoundedRect(QRectF(9, 20, 30, 13), 3, 3);
                  p.drawRect(QRectF(15, 28, 18, 11));
                  p.drawLine(QPointF(19, 33), QPointF(29, 33));
              }),
         out, "pinter.png");
    save(tile(brown,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawRect(QRectF(14, 9, 20, 31));
                  // NoPen keeps the filled door handle free of the white outline.
                  p.setPen(Qt::NoPen);
                  p.setBrush(Qt::white);
                  p.drawEllipse(QPointF(29, 25), 2.5, 2.5);
              }),
         out, "door2.png");
    save(tile(red,
              [](QPainter& p) {
                  p.setPen(line(5));
                  p.drawLine(QPointF(13, 24), QPointF(35, 24));
              }),
         out, "dyminus.png");
    save(tile(gold, key), out, "kluch.png");
    save(tile(grey, key), out, "kluch2.png");
    save(tile(teal,
              [](QPainter& p) {
                  // Two figures side by side and a smaller one between them, 10 units lower.
                  person(p, 15, 15, 0.9);
                  person(p, 33, 15, 0.9);
                  person(p, 24, 25, 0.65);
              }),
         out, "family.png");
    save(tile(green,
              [](QPainter& p) {
                  p.setPen(line(2.5));
                  p.setBrush(QColor(0xF2, 0xD0, 0x5C));
                  // Three coins stacked upward, each 7 units above the last (ellipse tops at y =
                  // 30, 23 and 16), filled yellow under the white outline.
                  for (int i = 0; i < 3; ++i)
                      p.drawEllipse(QRectF(12, 30 - i * 7, 24, 9));
                  p.setBrush(Qt::NoBrush);
              }),
         out, "money.png");
    save(tile(orange,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawPolygon(QPolygonF({{24, 9}, {40, 37}, {8, 37}}));
                  p.drawLine(QPointF(24, 19), QPointF(24, 28));
                  // With the round-capped 3-pixel pen, drawPoint gives the round dot under the
                  // stroke.
                  p.drawPoint(QPointF(24, 33));
              }),
         out, "danger.png");
    save(tile(purple,
              [](QPainter& p) {
                  p.setPen(line(3));
                  // The head outline has two ear points at (12,12) and (36,12). The eyes that
                  // follow are filled, with no outline.
                  QPainterPath head;
                  head.moveTo(12, 36);
                  head.lineTo(12, 12);
                  head.lineTo(19, 19);
                  head.lineTo(29, 19);
                  head.lineTo(36, 12);
                  head.lineTo(36, 36);
                  head.closeSubpath();
                  p.drawPath(head);
                  p.setPen(Qt::NoPen);
                  p.setBrush(Qt::white);
                  p.drawEllipse(QPointF(19, 26), 2, 2);
                  p.drawEllipse(QPointF(29, 26), 2, 2);
              }),
         out, "koshka.png");
    save(tile(blue,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawRect(QRectF(9, 14, 30, 21));
                  p.drawPolyline(QPolygonF({{9, 14}, {24, 27}, {39, 14}}));
              }),
         out, "pisma.png");
    save(tile(teal,
              [](QPainter& p) {
                  p.setPen(line(2.5));
                  p.drawRect(QRectF(15, 9, 22, 28));
                  p.drawRect(QRectF(11, 13, 22, 28));
                  // Lines at y = 20, 25 and 30 on the lower card, since 35 exceeds the bound of
                  // 34.
                  for (int y = 20; y <= 34; y += 5)
                      p.drawLine(QPointF(15, y), QPointF(29, y));
              }),
         out, "karti.png");
    save(tile(red,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawRect(QRectF(9, 20, 20, 11));
                  p.drawRect(QRectF(29, 13, 10, 18));
                  p.drawLine(QPointF(14, 20), QPointF(14, 13));
                  p.drawEllipse(QPointF(15, 35), 3.5, 3.5);
                  p.drawEllipse(QPointF(33, 35), 3.5, 3.5);
              }),
         out, "parovoz2.png");
    save(tile(gold,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawRect(QRectF(12, 15, 18, 24));
                  // Qt arc angles are in sixteenths of a degree. Starting at -90 degrees with a
                  // 180-degree span draws the right half of the ellipse, the mug's handle.
                  p.drawArc(QRectF(25, 19, 12, 13), -90 * 16, 180 * 16);
                  p.drawLine(QPointF(12, 15), QPointF(30, 15));
                  // This and the next arc are upper half-circles sitting along the rim.
                  p.drawArc(QRectF(11, 8, 10, 9), 0, 180 * 16);
                  p.drawArc(QRectF(20, 8, 10, 9), 0, 180 * 16);
              }),
         out, "pivo.png");
    save(tile(blue,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawRoundedRect(QRectF(9, 10, 30, 21), 2, 2);
                  p.drawLine(QPointF(24, 31), QPointF(24, 37));
                  p.drawLine(QPointF(16, 38), QPointF(32, 38));
                  p.setPen(line(2));
                  p.drawLine(QPointF(15, 17), QPointF(33, 17));
                  p.drawLine(QPointF(15, 23), QPointF(27, 23));
              }),
         out, "desktop2.png");
    save(tile(brown,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawRect(QRectF(10, 12, 8, 26));
                  p.drawRect(QRectF(20, 12, 8, 26));
                  p.save();
                  // The third book leans: the painter moves to its corner and turns 15 degrees.
                  // save and restore keep that transform from reaching later drawings.
                  p.translate(34, 13);
                  p.rotate(15);
                  p.drawRect(QRectF(0, 0, 7, 25));
                  p.restore();
              }),
         out, "books3.png");
    save(tile(green,
              [](QPainter& p) {
                  p.setPen(line(4.5));
                  p.drawLine(QPointF(11, 24), QPointF(35, 24));
                  p.drawPolyline(QPolygonF({{26, 14}, {36, 24}, {26, 34}}));
              }),
         out, "strelrka_r.png");
    save(tile(gold,
              [](QPainter& p) {
                  p.setPen(line(3));
                  p.drawRoundedRect(QRectF(12, 22, 24, 17), 3, 3);
                  // The upper half of a 16x22 ellipse centred at y = 21 forms the shackle. The two
                  // short lines join its ends to the body at y = 22.
                  p.drawArc(QRectF(16, 10, 16, 22), 0, 180 * 16);
                  p.drawLine(QPointF(16, 21), QPointF(16, 22));
                  p.drawLine(QPointF(32, 21), QPointF(32, 22));
                  p.drawLine(QPointF(24, 28), QPointF(24, 33));
              }),
         out, "lockeys1.png");
    save(tile(green, tick), out, "waok.png");
    {  // the journal's mark of a posted operation: a bold check mark alone, to read at row size
        // Drawn without tile: a transparent background with a 10-pixel stroke in a darker green.
        QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(line(10, green.darker(130)));
        p.drawPolyline(QPolygonF({{8, 25}, {19, 37}, {40, 10}}));
        // Ending the painter first makes sure all drawing is finished before the image is written.
        p.end();
        save(img, out, "check1.png");
    }
    save(tile(red,
              [](QPainter& p) {
                  p.setPen(line(5));
                  p.drawLine(QPointF(15, 15), QPointF(33, 33));
                  p.drawLine(QPointF(33, 15), QPointF(15, 33));
              }),
         out, "wacancel.png");
    save(tile(blue,
              [](QPainter& p) {
                  p.setPen(line(4));
                  // A 270-degree arc from the bottom forms the curl of the question mark. The stem
                  // and the dot follow below it.
                  p.drawArc(QRectF(16, 10, 16, 15), -90 * 16, 270 * 16);
                  p.drawLine(QPointF(24, 25), QPointF(24, 29));
                  p.drawPoint(QPointF(24, 36));
              }),
         out, "wahelp.png");

    // The calculator's keys: digits in blue, operators in orange, the rest in grey.
    for (int d = 0; d <= 9; ++d)
        save(sign(blue, QString::number(d), 40), out, QStringLiteral("i%1.png").arg(d));
    // The loop above wrote i0.png to i9.png. The point shares their blue tile and 40-pixel size.
    save(sign(blue, QStringLiteral("."), 40), out, "ipoint.png");
    save(sign(orange, QStringLiteral("+"), 40), out, "iplus.png");
    save(sign(orange, QString(QChar(0x2212)), 40), out, "iminus.png");
    save(sign(orange, QString(QChar(0x00D7)), 40), out, "imulti.png");
    save(sign(orange, QString(QChar(0x00F7)), 40), out, "idel.png");
    save(sign(green, QStringLiteral("="), 40), out, "irav.png");
    save(sign(red, QStringLiteral("C"), 36), out, "iclear.png");
    save(sign(grey, QStringLiteral("%"), 32), out, "ipercent.png");
    save(sign(grey, QStringLiteral("("), 40), out, "ileftpar.png");
    save(sign(grey, QStringLiteral(")"), 40), out, "irightpar.png");
    save(tile(grey,
              [](QPainter& p) {  // undo: an arrow turning back
                  p.setPen(line(3.5));
                  // A 250-degree arc with an arrow head at its open end at the left.
                  p.drawArc(QRectF(14, 14, 22, 20), -90 * 16, 250 * 16);
                  p.drawPolyline(QPolygonF({{11, 17}, {16, 24}, {22, 18}}));
              }),
         out, "z_small.png");
    save(tile(grey,
              [](QPainter& p) {  // backspace: a key pointing left with a cross
                  p.setPen(line(3));
                  // A five-point outline whose tip points left at (9,24), with a cross inside the
                  // rectangular part.
                  p.drawPolygon(QPolygonF({{9, 24}, {18, 14}, {39, 14}, {39, 34}, {18, 34}}));
                  p.drawLine(QPointF(24, 19), QPointF(33, 29));
                  p.drawLine(QPointF(33, 19), QPointF(24, 29));
              }),
         out, "ibackspace.png");

    const QString menu = QDir(out).filePath("menu_back.jpg");
    // JPEG at quality 88. The menu background is drawn at the design size itself, and the frame
    // background is stretched to 720x460.
    if (!background(640, 432).save(menu, "JPEG", 88))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(menu));
    const QString frame = QDir(out).filePath("frame_back.jpg");
    if (!background(720, 460).save(frame, "JPEG", 88))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(frame));
    // The program returns 0 even when some files failed to save; those failures only appear on
    // stderr.
    return 0;
}
