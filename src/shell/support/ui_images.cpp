#include "shell/support/ui_images.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include "common/app_paths.h"

namespace bv::shell {
namespace {

constexpr double LANCZOS_A = 3.0;

double lanczos_kernel(double x) {
    if (x == 0.0)
        return 1.0;
    if (std::abs(x) >= LANCZOS_A)
        return 0.0;
    const double pi_x = std::numbers::pi * x;
    return LANCZOS_A * std::sin(pi_x) * std::sin(pi_x / LANCZOS_A) / (pi_x * pi_x);
}

// The source taps and normalised weights of every output position along one axis.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Taps> build_taps(int source_size, int target_size) {
    const double scale = static_cast<double>(source_size) / target_size;
    // Downscaling widens the kernel so every source pixel contributes.
    const double support_scale = std::max(1.0, scale);
    const double support = LANCZOS_A * support_scale;
    std::vector<Taps> taps(static_cast<std::size_t>(target_size));
    for (int out = 0; out < target_size; ++out) {
        const double centre = (out + 0.5) * scale;
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(source_size - 1, static_cast<int>(std::ceil(centre + support)));
        Taps& tap = taps[static_cast<std::size_t>(out)];
        tap.first = first;
        double total = 0.0;
        for (int in = first; in <= last; ++in) {
            const double weight = lanczos_kernel((in + 0.5 - centre) / support_scale);
            tap.weights.push_back(weight);
            total += weight;
        }
        if (total != 0.0) {
            for (double& weight : tap.weights)
                weight /= total;
        }
    }
    return taps;
}

using Plane = std::vector<double>;  // four premultiplied channels per pixel, row-major

Plane to_plane(const QImage& image) {
    const QImage premultiplied = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Plane plane(static_cast<std::size_t>(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = premultiplied.constScanLine(y);
        for (int x = 0; x < image.width() * 4; ++x) {
            plane[(static_cast<std::size_t>(y) * image.width() * 4) + x] = row[x];
        }
    }
    return plane;
}

uchar clamp_channel(double value) {
    return static_cast<uchar>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

QImage lanczos_resize(const QImage& source, QSize target) {
    if (source.isNull() || target.isEmpty())
        return {};
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    const Plane input = to_plane(source);
    const auto horizontal = build_taps(sw, tw);
    const auto vertical = build_taps(sh, th);

    Plane wide(static_cast<std::size_t>(tw) * sh * 4, 0.0);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < tw; ++x) {
            const Taps& tap = horizontal[static_cast<std::size_t>(x)];
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const std::size_t in = ((static_cast<std::size_t>(y) * sw) + tap.first + k) * 4;
                const std::size_t out = ((static_cast<std::size_t>(y) * tw) + x) * 4;
                for (int c = 0; c < 4; ++c)
                    wide[out + c] += input[in + c] * tap.weights[k];
            }
        }
    }
    QImage result(tw, th, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < th; ++y) {
        const Taps& tap = vertical[static_cast<std::size_t>(y)];
        uchar* row = result.scanLine(y);
        for (int x = 0; x < tw; ++x) {
            double channels[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const std::size_t in = (((tap.first + k) * static_cast<std::size_t>(tw)) + x) * 4;
                for (int c = 0; c < 4; ++c)
                    channels[c] += wide[in + c] * tap.weights[k];
            }
            const uchar alpha = clamp_channel(channels[3]);
            for (int c = 0; c < 3; ++c) {
                row[(x * 4) + c] = std::min(alpha, clamp_channel(channels[c]));
            }
            row[(x * 4) + 3] = alpha;
        }
    }
    return result.convertToFormat(QImage::Format_RGBA8888);
}

QImage load_asset_rgba(const std::string& file_name) {
    const auto path = bv::bundled_path({"assets", file_name});
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    QImage image(QString::fromStdString(path.string()));
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_RGBA8888);
}

std::optional<QPixmap> UiImageCache::load_ui_image(const std::string& file_name, QSize size) {
    const auto key = std::make_pair(file_name, std::make_pair(size.width(), size.height()));
    if (auto found = images_.find(key); found != images_.end())
        return found->second;
    const QImage image = load_asset_rgba(file_name);
    if (image.isNull() || size.isEmpty())
        return std::nullopt;
    // Rendered at the screen's density so the picture stays sharp on HiDPI displays;
    // the same pixels serve the light and the dark appearance.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QSize device_size(static_cast<int>(std::lround(size.width() * ratio)),
                            static_cast<int>(std::lround(size.height() * ratio)));
    QPixmap pixmap = QPixmap::fromImage(lanczos_resize(image, device_size));
    pixmap.setDevicePixelRatio(ratio);
    images_.emplace(key, pixmap);
    return pixmap;
}

std::vector<std::pair<std::string, QSize>> UiImageCache::served() const {
    std::vector<std::pair<std::string, QSize>> out;
    for (const auto& [key, pixmap] : images_)
        out.emplace_back(key.first, QSize(key.second.first, key.second.second));
    return out;
}

std::string set_window_icon(QWidget* window) {
#ifdef _WIN32
    {
        const auto ico = bv::bundled_path({"assets", "Icon.ico"});
        std::error_code error;
        if (std::filesystem::is_regular_file(ico, error)) {
            const QIcon icon(QString::fromStdString(ico.string()));
            if (!icon.isNull())
                window->setWindowIcon(icon);
        }
    }
#endif
    for (const char* name : {"logo.png", "Icon.png"}) {
        const QImage image = load_asset_rgba(name);
        if (image.isNull())
            continue;
        QIcon icon;
        for (int side : {16, 24, 32, 48, 64, 128})
            icon.addPixmap(QPixmap::fromImage(lanczos_resize(image, QSize(side, side))));
        window->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
        return name;
    }
    return {};
}

}  // namespace bv::shell
