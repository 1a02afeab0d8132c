#pragma once

namespace bv::shell {

// Touch contacts the screen supports: the Windows system metric, 0 elsewhere or on failure.
int get_touch_points();

// Touch screens and screens of at most 1920 by 1200 open the main window maximised.
bool should_auto_maximize_window(int screen_width, int screen_height, int touch_points = 0);

// The decision for the primary screen as the toolkit reports it.
bool should_auto_maximize_main_window();

}  // namespace bv::shell
