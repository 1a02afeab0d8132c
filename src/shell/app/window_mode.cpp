#include "shell/app/window_mode.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef _WIN32
#include <windows.h>
#endif

namespace bv::shell {

int get_touch_points() {
#ifdef _WIN32
    constexpr int SM_MAXIMUMTOUCHES_INDEX = 95;
    const int points = GetSystemMetrics(SM_MAXIMUMTOUCHES_INDEX);
    return points > 0 ? points : 0;
#else
    return 0;
#endif
}

bool should_auto_maximize_window(int screen_width, int screen_height, int touch_points) {
    if (touch_points > 0)
        return true;
    return screen_width <= 1920 && screen_height <= 1200;
}

bool should_auto_maximize_main_window() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize size = screen->size();
    return should_auto_maximize_window(size.width(), size.height(), get_touch_points());
}

}  // namespace bv::shell
