// ballvane: the desktop application.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "maintenance/release_info.h"
#include "shell/app/app.h"
#include "shell/support/theme.h"

int main(int argc, char** argv) {
    int code = 0;
    {
        QApplication application(argc, argv);
        // Qt adopts the user's locale; numbers in stored documents, CSV and texts are
        // always written with a decimal point, whatever the desktop's language.
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName(QString::fromStdString(bv::get_app_display_name()));
        QApplication::setApplicationVersion(QString::fromStdString(bv::get_app_version()));
        bv::shell::apply_dark_theme(application);
        bv::shell::App window;
        code = QApplication::exec();
    }
    // An official fetch may still be running on a detached worker; it is abandoned.
    // Static destructors are skipped so they cannot pull shared state (HTTP, regex
    // tables) from under that worker while the process ends.
    std::fflush(nullptr);
    std::quick_exit(code);
}
