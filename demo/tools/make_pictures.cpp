// Draws the demo's raster pictures and PDF handouts into data/static. Run it
// by hand when they should change (configure with -DVU_DEMO_TOOLS=ON):
//   QT_QPA_PLATFORM=offscreen vu_demo_make_pictures demo/data/static
// The outputs are committed, so building the demo never needs this tool.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// Sized in pixels, not points, so text keeps its place in the fixed boxes below whatever the
// resolution of the paint device.
QFont font(int pixels, bool bold = false) {
    QFont f(u"Noto Sans"_s);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Draws a speech bubble with its tail under the left or right end; the text is centred in the box,
// not counting the tail. Leave 26 pixels below the box for the tail. The painter's pen, brush and
// font are left changed.
void bubble(QPainter &p, QRectF box, const QColor &fill, const QString &text, bool tailLeft) {
    QPainterPath path;
    path.addRoundedRect(box, 22, 22);
    // The tail is centred 30 pixels in from its side and starts 2 pixels inside the box so the
    // shapes overlap. For the box 36, 24, 200, 62 with the tail on the left, x is 66, the base
    // runs from 54 to 78 at y 84, and the tip is at 52, 112.
    const qreal x = tailLeft ? box.left() + 30 : box.right() - 30;
    QPolygonF tail{{x - 12, box.bottom() - 2},
                   {x + 12, box.bottom() - 2},
                   {x + (tailLeft ? -14 : 14), box.bottom() + 26}};
    path.addPolygon(tail);
    // The default odd-even rule would leave a hole where the tail overlaps the box. simplified()
    // then joins the two into one outline.
    path.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path.simplified());
    p.setPen(QColor(0x10, 0x1a, 0x2e));
    p.setFont(font(30, true));
    p.drawText(box, Qt::AlignCenter, text);
}

QImage spokenEnglishCover() {
    QImage img(640, 280, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 640, 280);
    sky.setColorAt(0, QColor(0x0b, 0x1f, 0x4d));
    sky.setColorAt(1, QColor(0x0f, 0x76, 0x6e));
    // A new QImage has undefined contents, so the background must cover every pixel before
    // anything else is drawn.
    p.fillRect(img.rect(), sky);
    // Both stops are white and only the alpha falls, from 70 at the centre to 0 at 220 pixels.
    // Beyond that the last stop carries on, so filling the whole picture leaves the rest of the
    // sky as it was.
    QRadialGradient glow(QPointF(520, 90), 220);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    bubble(p, {36, 24, 200, 62}, QColor(0xb6, 0xf2, 0x3d), u"Hello!"_s, true);
    bubble(p, {330, 56, 250, 62}, QColor(0xff, 0xd1, 0x66), u"How are you?"_s, false);
    bubble(p, {150, 118, 210, 58}, QColor(0xff, 0xff, 0xff), u"I'm good!"_s, true);
    p.setPen(Qt::white);
    p.setFont(font(34, true));
    // This box and the next overlap between y 248 and 258, but each text is centred in its own:
    // the title around y 236 and the smaller line around 261.
    p.drawText(QRectF(24, 214, 600, 44), Qt::AlignLeft | Qt::AlignVCenter, u"Spoken English"_s);
    p.setFont(font(18));
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRectF(26, 248, 600, 26), Qt::AlignLeft | Qt::AlignVCenter,
               u"Tavrino · everyday confidence"_s);
    return img;
}

// Draws an eight-pointed rose of radius r around c. The letter N needs another 26 pixels above the
// circle, and the painter's pen, brush and font are left changed.
void compassRose(QPainter &p, QPointF c, qreal r) {
    p.setPen(QPen(QColor(0x5a, 0x2e, 0x0e), 3));
    p.setBrush(QColor(0xff, 0xf4, 0xe0));
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 8; ++i) {
        // Angles run clockwise from north: x takes the sine, and y takes minus the cosine because
        // y grows downwards. For i = 2 the angle is a quarter turn and the tip lies due east of c.
        const qreal a = i * std::numbers::pi / 4;
        // Even steps are the four main directions and reach further: with r = 80 they are 73.6
        // pixels long, and the ones between them 49.6.
        const qreal len = i % 2 == 0 ? r * 0.92 : r * 0.62;
        const QPointF tip(c.x() + len * std::sin(a), c.y() - len * std::cos(a));
        // The base corners lie at right angles to the tip, 1.57 being about half of pi, at 0.14 r
        // on either side of the centre. That is 11.2 pixels for r = 80.
        const QPointF left(c.x() + r * 0.14 * std::sin(a - 1.57), c.y() - r * 0.14 * std::cos(a - 1.57));
        const QPointF right(c.x() + r * 0.14 * std::sin(a + 1.57), c.y() - r * 0.14 * std::cos(a + 1.57));
        p.setPen(Qt::NoPen);
        // Step 0 is north, which alone is red.
        p.setBrush(i == 0 ? QColor(0xc0, 0x39, 0x2b) : QColor(0x8a, 0x4b, 0x16));
        p.drawPolygon(QPolygonF{tip, left, c, right});
    }
    p.setPen(QColor(0x5a, 0x2e, 0x0e));
    p.setFont(font(18, true));
    // The box ends 4 pixels above the circle. For a centre at y 120 and r = 80 it spans y 14 to
    // 36, and the circle starts at 40.
    p.drawText(QRectF(c.x() - 12, c.y() - r - 26, 24, 22), Qt::AlignCenter, u"N"_s);
}

QImage vastuCover() {
    QImage img(640, 280, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient warm(0, 0, 0, 280);
    warm.setColorAt(0, QColor(0xff, 0xb3, 0x47));
    warm.setColorAt(1, QColor(0xd9, 0x5d, 0x1e));
    p.fillRect(img.rect(), warm);
    // A plot with its 3 x 3 grid and a house outline on it.
    const QRectF plot(300, 40, 300, 200);
    p.setPen(QPen(QColor(255, 255, 255, 220), 3));
    // Mostly transparent, so the warm background shows through the plot.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRect(plot);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5, Qt::DashLine));
    // Draws only the two inner lines each way, as the plot's border makes the outer ones. The
    // upright lines fall at x 400 and 500; the level ones at about y 106.7 and 173.3, since the
    // sizes are floating point and the division keeps its fraction.
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(plot.left() + plot.width() * i / 3, plot.top()),
                   QPointF(plot.left() + plot.width() * i / 3, plot.bottom()));
        p.drawLine(QPointF(plot.left(), plot.top() + plot.height() * i / 3),
                   QPointF(plot.right(), plot.top() + plot.height() * i / 3));
    }
    p.setPen(QPen(QColor(0x4a, 0x1c, 0x05), 4));
    p.setBrush(QColor(0xff, 0xf4, 0xe0));
    // drawPolygon closes the shape along y 170, which is the floor. The door below is 32 high from
    // y 138 so that it ends on the same line.
    p.drawPolygon(QPolygonF{{400, 170}, {400, 120}, {450, 82}, {500, 120}, {500, 170}});
    p.setBrush(QColor(0x8a, 0x4b, 0x16));
    p.drawRect(QRectF(440, 138, 20, 32));
    compassRose(p, {150, 120}, 80);
    // compassRose has changed the pen and the font, so both are set again for the title.
    p.setPen(Qt::white);
    p.setFont(font(30, true));
    p.drawText(QRectF(24, 222, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, u"Practical Vastu"_s);
    return img;
}

// Painted from back to front, so each thing covers what was drawn before it: window, light, table,
// sheet, product, phone and labels. Moving a step changes what hides what.
QImage photoSetup() {
    QImage img(640, 400, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(0xf3, 0xee, 0xe6));
    // Window with daylight falling from the left.
    p.fillRect(QRectF(20, 30, 130, 200), QColor(0xcf, 0xe8, 0xff));
    p.setPen(QPen(QColor(0x6b, 0x55, 0x3b), 6));
    // The frame is drawn as an outline only; a filled rectangle would hide the pane painted just
    // before.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(20, 30, 130, 200));
    p.drawLine(85, 30, 85, 230);
    // The light fades out at x 420, a little before the beam's shape ends at 430, so its far edge
    // does not show.
    QLinearGradient light(150, 0, 420, 0);
    light.setColorAt(0, QColor(255, 250, 220, 150));
    light.setColorAt(1, QColor(255, 250, 220, 0));
    // No outline from here on: this pen stays in force for the sheet, the product and the phone
    // until the labels set their own.
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPolygon(QPolygonF{{150, 40}, {150, 220}, {430, 300}, {430, 120}});
    // Table, white sheet curving up behind the product, and the product.
    p.fillRect(QRectF(0, 300, 640, 100), QColor(0xa0, 0x72, 0x4a));
    // Filling closes the open path along y 300, the table's edge. The product is 100 high from y
    // 200 and so stands on the same edge.
    QPainterPath sheet;
    sheet.moveTo(230, 300);
    sheet.lineTo(230, 120);
    sheet.lineTo(470, 120);
    sheet.lineTo(470, 300);
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(0xd6, 0x33, 0x6c));
    p.drawRoundedRect(QRectF(300, 200, 100, 100), 10, 10);
    p.setBrush(QColor(0xff, 0xd1, 0x66));
    p.drawRect(QRectF(300, 232, 100, 14));
    // The phone on the right.
    p.setBrush(QColor(0x22, 0x22, 0x2a));
    p.drawRoundedRect(QRectF(520, 170, 62, 120), 10, 10);
    p.setBrush(QColor(0x7f, 0xd1, 0xff));
    // The screen sits 6 pixels inside the phone at the sides and 12 at the top and bottom.
    p.drawRoundedRect(QRectF(526, 182, 50, 96), 6, 6);
    p.setPen(QColor(0x33, 0x2a, 0x22));
    p.setFont(font(18, true));
    p.drawText(QRectF(20, 236, 140, 24), Qt::AlignCenter, u"Daylight"_s);
    p.drawText(QRectF(230, 92, 240, 24), Qt::AlignCenter, u"White sheet"_s);
    p.drawText(QRectF(480, 300, 150, 24), Qt::AlignCenter, u"Phone, no flash"_s);
    p.setFont(font(22, true));
    p.drawText(QRectF(0, 350, 640, 40), Qt::AlignCenter, u"A ₹100 product-photo corner"_s);
    return img;
}

// PNG stays lossless whatever the quality; Qt takes a low value as a wish for a smaller file. No
// folder is created, so the target's must exist, and false is returned when the file cannot be
// written.
bool savePng(const QImage &img, const QString &path) {
    return img.save(path, "PNG", 9);
}

// Writes the title and then each line as a wrapped paragraph, one below the other. No second page
// is ever started, so the text must fit on one A4 page.
bool writePdf(const QString &path, const QString &title, const QStringList &lines) {
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    pdf.setCreator(u"Tavrino"_s);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Set before the painter starts, so that one unit is 1/96 inch and the pixel sizes and
    // positions below come out at a readable size.
    pdf.setResolution(96);
    QPainter p(&pdf);
    // The painter does not start when the file cannot be opened for writing.
    if (!p.isActive())
        return false;
    p.setFont(font(26, true));
    p.drawText(QRectF(0, 0, 700, 44), Qt::AlignLeft, title);
    p.setFont(font(15));
    qreal y = 64;
    for (const QString &line : lines) {
        // Measures the wrapped paragraph first, because its height decides where the next begins:
        // one 20 high at y 64 puts the next at 94. The 1000 is only room to measure in.
        const QRectF box = p.boundingRect(QRectF(0, y, 700, 1000), Qt::TextWordWrap, line);
        p.drawText(box, Qt::TextWordWrap, line);
        y += box.height() + 10;
    }
    return true;
}

// The calls are chained with &&, so the first file that fails ends the run and the later ones are
// not written.
bool writeHandouts(const QString &dir) {
    return writePdf(dir + u"/pdf/polite-requests.pdf"_s, u"Polite requests at work"_s,
                    {u"Level 1, everyday: Could you send me the file? Could you check this, please?"_s,
                     u"Level 2, a bigger favour: Would you mind checking this report before five?"_s,
                     u"Level 3, permission: May I join the call a few minutes late?"_s,
                     u"Saying no politely: I'm afraid I can't today. Could we do it tomorrow?"_s,
                     u"Thanking: Thanks a lot, that really helps. I appreciate it."_s}) &&
           writePdf(dir + u"/pdf/posting-calendar.pdf"_s, u"30-day posting calendar"_s,
                    {u"Monday: product of the day, with price."_s, u"Tuesday: behind the scenes."_s,
                     u"Wednesday: a customer review or photo."_s,
                     u"Thursday: a tip your customers can use."_s, u"Friday: the weekend offer."_s,
                     u"Saturday: festival or local event."_s,
                     u"Sunday: rest, or reply to every message of the week."_s}) &&
           writePdf(
               dir + u"/guides/word-of-the-day.pdf"_s, u"Word of the day, January"_s,
               {u"1 punctual: always on time. 2 reliable: you can trust it. 3 schedule: a plan of times."_s,
                u"4 follow up: ask again later. 5 deadline: the last date. 6 feedback: comments to improve."_s}) &&
           writePdf(dir + u"/guides/google-business-profile-checklist.pdf"_s,
                    u"Google Business Profile checklist"_s,
                    {u"Right category"_s, u"Exact address and map pin"_s,
                     u"Opening hours, festival holidays too"_s, u"Phone and WhatsApp number"_s,
                     u"Ten real photos"_s, u"One update every week"_s});
}

} // namespace

int main(int argc, char *argv[]) {
    // Must exist before any text is drawn, as Qt's fonts need it. It also takes Qt's own options
    // out of argv, so that argv[1] below is the folder.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(dir + u"/pdf"_s);
    QDir().mkpath(dir + u"/guides"_s);
    // Stops at the first failure and keeps what was already written, so a failed run can leave a
    // mix of new and old files.
    const bool ok = savePng(spokenEnglishCover(), dir + u"/covers/spoken-english.png"_s) &&
                    savePng(vastuCover(), dir + u"/covers/vastu-homes.png"_s) &&
                    savePng(photoSetup(), dir + u"/lessons/phone-photo-setup.png"_s) && writeHandouts(dir);
    if (!ok)
        std::fprintf(stderr, "could not write the pictures under %s\n", qPrintable(dir));
    return ok ? 0 : 1;
}
