#pragma once
// Test support: finding a chart's bars in the renderer's picture and on the
// screen, and counting the pictures a PDF holds.

#include <QColor>
#include <QImage>

#include <map>
#include <string>

// The most frequent strongly coloured pixel of a picture: a bar's fill.
inline QRgb NBBarColour(const QImage& picture) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.hsvSaturation() > 120 && colour.value() > 60) {
                ++counts[colour.rgb()];
            }
        }
    }
    QRgb best = 0;
    int most = 0;
    for (const auto& [rgb, count] : counts) {
        if (count > most) {
            best = rgb;
            most = count;
        }
    }
    return best;
}

inline int NBCountPixels(const QImage& picture, QRgb rgb) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            count += picture.pixel(x, y) == rgb ? 1 : 0;
        }
    }
    return count;
}

// The image objects of a PDF file's bytes.
inline size_t NBPdfImageCount(const std::string& pdf) {
    size_t images = 0;
    for (size_t at = pdf.find("/Subtype /Image"); at != std::string::npos;
         at = pdf.find("/Subtype /Image", at + 1)) {
        ++images;
    }
    return images;
}
