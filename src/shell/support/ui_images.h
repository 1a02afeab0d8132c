#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

class QWidget;

namespace bv::shell {

// Lanczos-3 resampling of an image to the target size, computed in premultiplied
// RGBA so transparent edges do not bleed dark fringes. The result is RGBA8888.
QImage lanczos_resize(const QImage& source, QSize target);

// Reads a PNG of the shipped "assets" folder as RGBA; a null image when the file is
// missing or unreadable.
QImage load_asset_rgba(const std::string& file_name);

// The images of the interface, by file name and display size. Only successful loads
// are kept, so a missing file is looked for again on the next request.
class UiImageCache {
public:
    std::optional<QPixmap> load_ui_image(const std::string& file_name, QSize size);
    std::size_t size() const { return images_.size(); }
    // Every image served so far: its file name and display size.
    std::vector<std::pair<std::string, QSize>> served() const;

private:
    std::map<std::pair<std::string, std::pair<int, int>>, QPixmap> images_;
};

// Puts the application icon on a window: "Icon.ico" on Windows, then the first of
// "logo.png" and "Icon.png" that loads, at every size from 16 to 128 pixels so the
// window manager finds a sharp one at any density. Returns the PNG used, or
// an empty text when none loads and the window keeps the toolkit's default icon.
std::string set_window_icon(QWidget* window);

}  // namespace bv::shell
