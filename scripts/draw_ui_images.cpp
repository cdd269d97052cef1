// Draws the device-page artwork (the dialogs draw their own pictures, among them the
// page buttons and the drop-down arrow) into resources/images/ in the one dark style the windows use.
// Build and run by hand when a picture changes:
//   g++ -std=c++17 -fPIC draw_ui_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw_ui_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_ui_images resources/images
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);
const QColor body(24, 24, 26);
const QColor bodyEdge(46, 46, 50);
QString outDir;

QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void save(const QImage &image, const QString &name)
{
    image.save(outDir + "/" + name, "PNG");
}

void roundRect(QPainter &p, const QRectF &r, qreal radius, const QBrush &fill, const QPen &pen = Qt::NoPen)
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// The console's front at full scale: body, screen bezel, function-key wells, knob row.
QImage consoleFront(bool mixerLook)
{
    QImage image = canvas(1552, 1064);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 1064);
    g.setColorAt(0, QColor(34, 34, 37));
    g.setColorAt(1, QColor(18, 18, 20));
    roundRect(p, QRectF(4, 4, 1544, 1056), 56, g, QPen(bodyEdge, 4));
    // Top strip under the logos.
    roundRect(p, QRectF(40, 30, 1472, 110), 24, QColor(28, 28, 31));
    // Screen bezel around the 800 x 480 touch screen at (126, 182).
    roundRect(p, QRectF(96, 152, 860, 540), 22, QColor(8, 8, 9), QPen(QColor(58, 58, 62), 3));
    p.fillRect(QRect(126, 182, 800, 480), QColor(11, 11, 11));
    // Function-key wells (the keys themselves are drawn by the replica).
    const QPoint keys[4] = { { 1068, 168 }, { 1294, 168 }, { 1068, 444 }, { 1294, 444 } };
    for (const QPoint &k : keys)
        roundRect(p, QRectF(k.x() - 14, k.y() - 14, 210, 260), 26, QColor(12, 12, 13), QPen(QColor(50, 50, 54), 2));
    // Divider between the screen area and the knob row.
    p.setPen(QPen(QColor(52, 52, 56), 2));
    p.drawLine(60, 748, 1492, 748);
    // Knob row: six wells under the knob cells (92 x 116 at half scale, pitch 128).
    for (int i = 0; i < 6; ++i) {
        const QPointF c(44 + 256 * i + 92, 788 + 100);
        QRadialGradient well(c, 92);
        well.setColorAt(0, QColor(20, 20, 22));
        well.setColorAt(1, QColor(36, 36, 40));
        p.setPen(QPen(mixerLook ? accent.darker(160) : QColor(58, 58, 62), 4));
        p.setBrush(well);
        p.drawEllipse(c, 88, 88);
    }
    if (mixerLook) {
        // The screen steps back while the mixer is in front.
        p.fillRect(QRect(96, 152, 860, 540), QColor(0, 0, 0, 110));
        p.fillRect(QRect(1040, 140, 480, 580), QColor(0, 0, 0, 110));
        p.setPen(QPen(accent, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(40, 770, 1472, 236), 30, 30);
    } else {
        p.setPen(QPen(QColor(accent.red(), accent.green(), accent.blue(), 90), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(96, 152, 860, 540), 22, 22);
    }
    return image;
}

QImage halfOf(const QImage &full)
{
    return full.scaled(full.width() / 2, full.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage functionKeyPicture(int kind)
{
    // 0 print frame, 1 shadow, 2 print inside (tinted by the replica).
    QImage image = canvas(198, 248);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF key(8, 8, 182, 232);
    if (kind == 1) {
        for (int i = 8; i > 0; --i)
            roundRect(p, key.adjusted(-i, -i + 3, i, i + 3), 16 + i, QColor(0, 0, 0, 14));
    } else if (kind == 0) {
        p.setPen(QPen(QColor(255, 255, 255, 40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(key.adjusted(1, 1, -1, -1), 16, 16);
        p.setPen(QPen(QColor(0, 0, 0, 120), 2));
        p.drawLine(QPointF(24, 176), QPointF(174, 176));
    } else {
        roundRect(p, QRectF(24, 186, 150, 40), 8, QColor(255, 255, 255, 200));
    }
    return image;
}

QImage pageBar(const QSize &size, bool selected)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height() / 4.0;
    roundRect(p, QRectF(4, (size.height() - h) / 2, size.width() - 8, h), h / 2, selected ? accent : QColor(70, 70, 74));
    return image;
}

QImage textLogo(const QSize &size, const QString &text, int pixelSize, const QColor &color, bool mark)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    int x = 0;
    if (mark) {
        const qreal r = size.height() / 2.0 - 4;
        p.setPen(QPen(accent, r / 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(r + 4, size.height() / 2.0), r - r / 6, r - r / 6);
        x = int(2 * r + 20);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize / 5.0);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(x, 0, size.width() - x, size.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return image;
}

QImage hoverMark(const QSize &size, bool left)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(left ? 0 : size.width(), 0, left ? size.width() : 0, 0);
    g.setColorAt(0, QColor(255, 153, 0, 120));
    g.setColorAt(1, QColor(255, 153, 0, 0));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(left ? 0 : size.width() - 3, 8, 3, size.height() - 16), accent);
    return image;
}

// Icon glyphs for the 22 x 22 buttons, one painter call set per glyph.
void glyph(QPainter &p, const QString &name, const QColor &c)
{
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == "add") {
        p.drawLine(QPointF(11, 5), QPointF(11, 17));
        p.drawLine(QPointF(5, 11), QPointF(17, 11));
    } else if (name == "copy") {
        p.drawRoundedRect(QRectF(4.5, 4.5, 9, 10), 1.5, 1.5);
        p.drawRoundedRect(QRectF(8.5, 8.5, 9, 10), 1.5, 1.5);
    } else if (name == "edit") {
        p.drawLine(QPointF(6, 16), QPointF(15, 7));
        p.drawLine(QPointF(13, 5), QPointF(17, 9));
        p.drawLine(QPointF(5, 17), QPointF(8, 17));
    } else if (name == "delete") {
        p.drawLine(QPointF(5, 7), QPointF(17, 7));
        p.drawLine(QPointF(9, 5), QPointF(13, 5));
        p.drawRoundedRect(QRectF(7, 8, 8, 9), 1.5, 1.5);
    } else if (name == "restore") {
        p.drawArc(QRectF(5, 5, 12, 12), 60 * 16, 280 * 16);
        p.drawLine(QPointF(14, 4), QPointF(15.5, 7.5));
        p.drawLine(QPointF(15.5, 7.5), QPointF(12, 8));
    } else if (name == "point") {
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(6 + 5 * i, 11), 1.6, 1.6);
    } else if (name == "arrow_left") {
        p.drawLine(QPointF(13, 6), QPointF(8, 11));
        p.drawLine(QPointF(8, 11), QPointF(13, 16));
    } else if (name == "arrow_right") {
        p.drawLine(QPointF(9, 6), QPointF(14, 11));
        p.drawLine(QPointF(14, 11), QPointF(9, 16));
    } else if (name == "search") {
        p.drawEllipse(QPointF(10, 10), 4.5, 4.5);
        p.drawLine(QPointF(13.5, 13.5), QPointF(17, 17));
    } else if (name == "dropdown") {
        p.drawLine(QPointF(7, 9), QPointF(11, 13));
        p.drawLine(QPointF(11, 13), QPointF(15, 9));
    } else if (name == "setting") {
        p.drawEllipse(QPointF(11, 11), 3, 3);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(11 + 5.5 * std::cos(a), 11 + 5.5 * std::sin(a)),
                QPointF(11 + 7.5 * std::cos(a), 11 + 7.5 * std::sin(a)));
        }
    }
}

void iconSet(const QString &file, const QString &glyphName, bool badge = false)
{
    const struct {
        const char *suffix;
        QColor colour;
        QColor back;
    } states[4] = {
        { "n", grey, Qt::transparent },
        { "m", QColor(230, 230, 230), QColor(50, 50, 50) },
        { "d", QColor(70, 70, 70), Qt::transparent },
        { "c", accent, QColor(20, 20, 20) },
    };
    for (const auto &s : states) {
        QImage image = canvas(22, 22);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (s.back.alpha())
            roundRect(p, QRectF(0, 0, 22, 22), 3, s.back);
        glyph(p, glyphName, s.colour);
        if (badge) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 40, 40));
            p.drawEllipse(QPointF(18, 4), 3.5, 3.5);
        }
        p.end();
        save(image, QStringLiteral("%1_%2.png").arg(file, QLatin1String(s.suffix)));
    }
}

QImage simpleIcon(int size, const QString &glyphName, const QColor &c)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 22.0, size / 22.0);
    glyph(p, glyphName, c);
    return image;
}

// The console itself in miniature, for the status page and the default profile's key.
void drawConsole(QPainter &p, const QRectF &r, bool screenLit)
{
    roundRect(p, r, r.height() * 0.08, QColor(30, 30, 33), QPen(QColor(70, 70, 76), 2));
    const QRectF screen(r.x() + r.width() * 0.06, r.y() + r.height() * 0.16, r.width() * 0.55, r.height() * 0.5);
    roundRect(p, screen, 3, screenLit ? QColor(40, 34, 24) : QColor(10, 10, 10), QPen(QColor(60, 60, 64), 1));
    if (screenLit) {
        for (int c = 0; c < 5; ++c)
            for (int row = 0; row < 4; ++row) {
                const qreal w = screen.width() / 5.0, h = screen.height() / 4.0;
                roundRect(p, QRectF(screen.x() + c * w + 1.5, screen.y() + row * h + 1.5, w - 3, h - 3), 1.5,
                    (c + row) % 3 == 0 ? accent : QColor(80, 80, 84));
            }
    }
    for (int k = 0; k < 4; ++k) {
        const qreal w = r.width() * 0.13, h = r.height() * 0.22;
        roundRect(p, QRectF(r.x() + r.width() * 0.67 + (k % 2) * (w + 4), screen.y() + (k / 2) * (h + 5), w, h), 3,
            QColor(100, 100, 104));
    }
    for (int i = 0; i < 6; ++i) {
        const qreal d = r.width() * 0.09;
        p.setPen(QPen(accent, 1.5));
        p.setBrush(QColor(20, 20, 22));
        p.drawEllipse(QRectF(r.x() + r.width() * 0.06 + i * r.width() * 0.15, r.y() + r.height() * 0.74, d, d));
    }
}

QImage keyPicture(const QString &kind)
{
    QImage image = canvas(150, 108, QColor(22, 22, 24));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 108);
    g.setColorAt(0, QColor(44, 44, 48));
    g.setColorAt(1, QColor(18, 18, 20));
    p.fillRect(image.rect(), g);
    if (kind == "quorvex") {
        p.setPen(QPen(accent, 9));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(75, 50), 28, 28);
        p.drawLine(QPointF(90, 66), QPointF(106, 84));
    } else if (kind == "orvel") {
        drawConsole(p, QRectF(22, 22, 106, 64), true);
    } else if (kind == "microphone") {
        roundRect(p, QRectF(61, 14, 28, 48), 14, QColor(90, 90, 96), QPen(QColor(140, 140, 146), 2));
        p.setPen(QPen(QColor(60, 60, 64), 2));
        for (int y = 24; y < 56; y += 6)
            p.drawLine(QPointF(64, y), QPointF(86, y));
        p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(52, 30, 46, 44), 200 * 16, 140 * 16);
        p.drawLine(QPointF(75, 74), QPointF(75, 88));
        p.drawLine(QPointF(64, 90), QPointF(86, 90));
    } else if (kind == "capture") {
        roundRect(p, QRectF(30, 34, 90, 44), 8, QColor(34, 34, 38), QPen(QColor(120, 120, 126), 2));
        roundRect(p, QRectF(40, 44, 42, 24), 3, QColor(10, 10, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(104, 56), 5, 5);
        p.setBrush(QColor(80, 80, 86));
        p.drawRect(QRectF(20, 50, 10, 12));
        p.drawRect(QRectF(120, 50, 10, 12));
    }
    return image;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    QDir().mkpath(outDir);

    const QImage hotkey = consoleFront(false);
    const QImage mixer = consoleFront(true);
    save(hotkey, "img_hkwg_cover_bg_2x.png");
    save(mixer, "img_mixer_cover_bg_2x.png");
    save(halfOf(hotkey), "img_hkwg_cover_bg_1x.png");
    save(halfOf(mixer), "img_mixer_cover_bg_1x.png");
    save(functionKeyPicture(0), "img_functionkey_print_2x.png");
    save(functionKeyPicture(1), "img_functionkey_shadow_2x.png");
    save(functionKeyPicture(2), "img_functionkey_print_inside_2x.png");
    save(pageBar({ 66, 16 }, false), "component_btn_page_unselected_panel.png");
    save(pageBar({ 66, 16 }, true), "component_btn_page_selected_panel.png");
    save(textLogo({ 428, 28 }, "ORVEL", 24, QColor(200, 200, 204), false), "quorvex_orvel_logo_2x.png");
    save(textLogo({ 390, 76 }, "QUORVEX", 40, QColor(200, 200, 204), true), "img_quorvex_logo_2x.png");
    save(hoverMark({ 30, 152 }, true), "img_mixer_cover_hover_left.png");
    save(hoverMark({ 30, 152 }, false), "img_mixer_cover_hover_right.png");
    save(hoverMark({ 30, 342 }, true), "img_hkwg_cover_hover_left.png");
    save(hoverMark({ 30, 342 }, false), "img_hkwg_cover_hover_right.png");

    {
        QImage bar = canvas(270, 40, QColor(30, 30, 32));
        QPainter p(&bar);
        p.fillRect(QRect(0, 38, 270, 2), QColor(16, 16, 16));
        p.fillRect(QRect(0, 0, 270, 1), QColor(48, 48, 52));
        p.end();
        save(bar, "sidepanel_titlebar.png");
        QImage selected = canvas(268, 40, QColor(41, 41, 41));
        QPainter q(&selected);
        q.fillRect(QRect(0, 0, 3, 40), accent);
        q.end();
        save(selected, "component_btn_a2_select_c.png");
        save(canvas(268, 40, QColor(34, 34, 36)), "component_btn_a1_select_m.png");
        save(simpleIcon(4, "arrow_left", QColor(100, 100, 100)), "component_btn_s2_unselect.png");
        save(simpleIcon(4, "arrow_right", QColor(100, 100, 100)), "component_btn_s3_unselect.png");
        QImage mark = canvas(12, 12);
        QPainter m(&mark);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(Qt::NoPen);
        m.setBrush(accent);
        m.drawPolygon(QPolygonF({ QPointF(3, 2), QPointF(10, 6), QPointF(3, 10) }));
        m.end();
        save(mark, "component_sidebar_group_mark.png");
    }

    iconSet("component_btn_add", "add");
    iconSet("component_btn_copy", "copy");
    iconSet("component_btn_edit", "edit");
    iconSet("component_btn_delete", "delete");
    iconSet("component_btn_restore", "restore");
    iconSet("component_btn_point", "point");
    iconSet("component_btn_arrow_left", "arrow_left");
    iconSet("component_btn_arrow_right", "arrow_right");
    iconSet("component_btn_search", "search");
    iconSet("component_btn_window_stting", "setting");
    iconSet("component_btn_window_stting_update", "setting", true);

    {
        QImage icon = canvas(22, 22);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                roundRect(p, QRectF(2 + c * 6.5, 5 + r * 6.5, 5, 5), 1, c == 0 && r == 0 ? accent : grey);
        p.end();
        save(icon, "img_hotkey_icon.png");
        QImage mixerIcon = canvas(22, 22);
        QPainter q(&mixerIcon);
        q.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 3; ++i) {
            q.setPen(QPen(grey, 1.5));
            q.drawLine(QPointF(5 + 6 * i, 4), QPointF(5 + 6 * i, 18));
            q.setPen(Qt::NoPen);
            q.setBrush(i == 1 ? accent : grey);
            q.drawRoundedRect(QRectF(2.5 + 6 * i, 6 + 4 * i, 5, 4), 1, 1);
        }
        q.end();
        save(mixerIcon, "img_profile_icon.png");
    }

    {
        // Stand-in knob for the knob row until the dial widget paints its own.
        QImage knob = canvas(92, 116);
        QPainter p(&knob);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(46, 46);
        p.setPen(QPen(QColor(60, 60, 64), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(10, 10, 72, 72), -45 * 16, 270 * 16);
        p.setPen(QPen(accent, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(10, 10, 72, 72), 135 * 16, -135 * 16);
        QRadialGradient g(c, 28);
        g.setColorAt(0, QColor(60, 60, 64));
        g.setColorAt(1, QColor(28, 28, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, 27, 27);
        p.end();
        save(knob, "img_knob_cell.png");
    }

    {
        QImage card = canvas(540, 570);
        QPainter p(&card);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 10; i > 0; --i)
            roundRect(p, QRectF(10 - i, 10 - i + 2, 520 + 2 * i, 550 + 2 * i), 6 + i, QColor(0, 0, 0, 12));
        roundRect(p, QRectF(10, 10, 520, 550), 4, QColor(52, 52, 52), QPen(QColor(71, 71, 71), 1));
        p.end();
        save(card, "img_window_bg.png");
        QImage connect = canvas(160, 160);
        QPainter q(&connect);
        q.setRenderHint(QPainter::Antialiasing);
        drawConsole(q, QRectF(10, 40, 140, 86), false);
        q.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
        q.setBrush(Qt::NoBrush);
        QPainterPath cable;
        cable.moveTo(80, 126);
        cable.cubicTo(80, 146, 120, 140, 126, 154);
        q.drawPath(cable);
        q.end();
        save(connect, "img_connect_orvel.png");
        QImage warning = canvas(160, 160);
        QPainter w(&warning);
        w.setRenderHint(QPainter::Antialiasing);
        w.setPen(QPen(grey, 6, Qt::SolidLine, Qt::RoundCap));
        w.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i)
            w.drawArc(QRectF(30 + 18 * i, 40 + 18 * i, 100 - 36 * i, 100 - 36 * i), 45 * 16, 90 * 16);
        w.setPen(Qt::NoPen);
        w.setBrush(grey);
        w.drawEllipse(QPointF(80, 104), 7, 7);
        w.setPen(QPen(accent, 7, Qt::SolidLine, Qt::RoundCap));
        w.drawLine(QPointF(36, 128), QPointF(124, 40));
        w.end();
        save(warning, "img_warning_nonetwork.png");
    }

    {
        QImage tray = canvas(16, 16);
        QPainter p(&tray);
        p.setRenderHint(QPainter::Antialiasing);
        roundRect(p, QRectF(0.5, 2.5, 15, 11), 2.5, QColor(30, 30, 33), QPen(accent, 1));
        p.fillRect(QRectF(3, 5, 6, 4), accent);
        p.end();
        save(tray, "kd520_appicon_16.png");
    }

    for (bool enabled : { true, false }) {
        QImage item = canvas(132, 23, QColor(30, 32, 31));
        QPainter p(&item);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(6, 0.5);
        glyph(p, "delete", enabled ? accent : QColor(70, 70, 70));
        p.end();
        save(item, enabled ? "menu_btn_delete_c.png" : "menu_btn_delete_d.png");
    }

    save(keyPicture("quorvex"), "mainpage_btn_hk_quorvex.png");
    save(keyPicture("orvel"), "mainpage_btn_hk_orvel.png");
    save(keyPicture("microphone"), "mainpage_btn_hk_microphone.png");
    save(keyPicture("capture"), "mainpage_btn_hk_capture.png");
    return 0;
}
