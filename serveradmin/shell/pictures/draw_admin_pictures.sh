#!/bin/sh
# Draws the administration program's pictures beside this script: the main
# view's button icons (32 x 32: 165 projects, 166 administrators, 168 mail
# queue, 169 server log, 170 server options) and the about box's picture
# (bitmap 161, 371 x 290). Needs g++, Qt 6 Gui and the DejaVu fonts; run it
# again after a change to the drawing and commit the pictures with it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/draw.cpp" <<'CPP'
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

static const QColor kDeep(0x1f, 0x48, 0x68);
static const QColor kSea(0x35, 0xa7, 0xc2);
static const QColor kPale(0xec, 0xf4, 0xfa);

static QImage Canvas(QPainter& p, QImage& image) {
    image.fill(Qt::transparent);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    return image;
}

static void Projects(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32);
    QPainter p;
    Canvas(p, image);
    // Three stacked folders, the front one open.
    for (int i = 2; i >= 0; --i) {
        const qreal x = 3 + i * 3, y = 6 + i * 4;
        p.setPen(QPen(kDeep, 1.2));
        p.setBrush(i == 0 ? kSea : kPale);
        QPainterPath folder;
        folder.moveTo(x, y + 3);
        folder.lineTo(x + 7, y + 3);
        folder.lineTo(x + 9, y);
        folder.lineTo(x + 16, y);
        folder.lineTo(x + 18, y + 3);
        folder.lineTo(x + 20, y + 3);
        folder.lineTo(x + 20, y + 17);
        folder.lineTo(x, y + 17);
        folder.closeSubpath();
        p.drawPath(folder);
    }
    p.end();
    image.save(path, "PNG");
}

static void Users(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32);
    QPainter p;
    Canvas(p, image);
    // Two people, the administrator in front with a key-coloured collar.
    auto person = [&](qreal x, qreal y, qreal size, const QColor& fill) {
        p.setPen(QPen(kDeep, 1.2));
        p.setBrush(fill);
        p.drawEllipse(QPointF(x, y), size * 0.28, size * 0.28);
        QPainterPath body;
        body.moveTo(x - size * 0.5, y + size * 0.95);
        body.cubicTo(x - size * 0.5, y + size * 0.35, x + size * 0.5, y + size * 0.35,
                     x + size * 0.5, y + size * 0.95);
        body.closeSubpath();
        p.drawPath(body);
    };
    person(21, 9, 16, kPale);
    person(12, 13, 18, kSea);
    p.end();
    image.save(path, "PNG");
}

static void MailQueue(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32);
    QPainter p;
    Canvas(p, image);
    // Envelopes waiting one behind the other.
    for (int i = 2; i >= 0; --i) {
        const QRectF r(2 + i * 4, 7 + i * 3, 22, 15);
        p.setPen(QPen(kDeep, 1.2));
        p.setBrush(i == 0 ? Qt::white : kPale);
        p.drawRect(r);
        QPainterPath flap;
        flap.moveTo(r.topLeft());
        flap.lineTo(r.center().x(), r.top() + r.height() * 0.55);
        flap.lineTo(r.topRight());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(i == 0 ? kSea : kDeep, 1.2));
        p.drawPath(flap);
    }
    p.end();
    image.save(path, "PNG");
}

static void ServerLog(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32);
    QPainter p;
    Canvas(p, image);
    // A page of lines, one marked as a warning.
    p.setPen(QPen(kDeep, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 2.5, 20, 27));
    for (int i = 0; i < 6; ++i) {
        const qreal y = 7 + i * 3.8;
        p.setPen(QPen(i == 3 ? QColor(0xd0, 0x6a, 0x1e) : kSea, 1.6));
        p.drawLine(QPointF(9, y), QPointF(i % 2 == 0 ? 23 : 19, y));
    }
    p.end();
    image.save(path, "PNG");
}

static void Options(const QString& path) {
    QImage image(32, 32, QImage::Format_ARGB32);
    QPainter p;
    Canvas(p, image);
    // Three sliders, each at its own setting.
    const qreal knobs[] = {20, 10, 16};
    for (int i = 0; i < 3; ++i) {
        const qreal y = 7 + i * 9;
        p.setPen(QPen(kDeep, 2));
        p.drawLine(QPointF(4, y), QPointF(28, y));
        p.setPen(QPen(kDeep, 1.2));
        p.setBrush(i == 1 ? kSea : kPale);
        p.drawRoundedRect(QRectF(knobs[i] - 3, y - 4, 6, 8), 1.5, 1.5);
    }
    p.end();
    image.save(path, "PNG");
}

static void About(const QString& path) {
    QImage image(371, 290, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A band above, the page below with the version text and the button.
    constexpr int kBand = 118;
    QLinearGradient band(0, 0, 371, kBand);
    band.setColorAt(0, QColor(0x16, 0x3a, 0x55));
    band.setColorAt(1, QColor(0x2f, 0x6f, 0x8f));
    p.fillRect(0, 0, 371, kBand, band);
    QLinearGradient page(0, kBand, 0, 290);
    page.setColorAt(0, QColor(0xff, 0xff, 0xff));
    page.setColorAt(1, QColor(0xeb, 0xf0, 0xf4));
    p.fillRect(0, kBand, 371, 290 - kBand, page);
    p.fillRect(0, kBand, 371, 3, kSea);
    // A rack of three servers as the mark.
    for (int i = 0; i < 3; ++i) {
        const QRectF unit(28, 26 + i * 22, 62, 17);
        p.setPen(QPen(QColor(0xc9, 0xdc, 0xea), 1.5));
        p.setBrush(QColor(255, 255, 255, i == 1 ? 60 : 30));
        p.drawRoundedRect(unit, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(i == 1 ? kSea : QColor(0xc9, 0xdc, 0xea));
        p.drawEllipse(QPointF(unit.right() - 9, unit.center().y()), 3, 3);
        p.drawRoundedRect(QRectF(unit.left() + 7, unit.center().y() - 2, 26, 4), 2, 2);
    }
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QPointF(108, 60), QStringLiteral("Nimbra Pro"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(16);
    p.setFont(line);
    p.setPen(QColor(0xc9, 0xdc, 0xea));
    p.drawText(QPointF(110, 86), QStringLiteral("Server Admin Utility"));
    // Faint rack outlines on the page, clear of the text and the button.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xd8, 0xe1, 0xea), 2));
    for (int i = 0; i < 3; ++i) {
        p.drawRoundedRect(QRectF(206, 150 + i * 26, 110, 20), 4, 4);
    }
    p.end();
    image.save(path, "PNG");
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    Projects(folder + "/icons/165.png");
    Users(folder + "/icons/166.png");
    MailQueue(folder + "/icons/168.png");
    ServerLog(folder + "/icons/169.png");
    Options(folder + "/icons/170.png");
    About(folder + "/bitmaps/161.png");
    return 0;
}
CPP
mkdir -p "$here/icons" "$here/bitmaps"
# shellcheck disable=SC2046
g++ -std=c++17 -fPIC -o "$work/draw" "$work/draw.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw" "$here"
