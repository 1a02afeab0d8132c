// ballvane: the desktop application.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <QApplication>

#include "common/app_paths.h"
#include "maintenance/backup_manager.h"
#include "maintenance/release_info.h"
#include "shell/app/app.h"
#include "shell/app/single_instance.h"
#include "shell/support/dialog_provider.h"
#include "shell/support/theme.h"
#include "shell/support/window_support.h"

namespace {

// Answered before Qt starts, which aborts without a display.
std::optional<int> answer_without_window(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            std::printf("ballvane %s\n", bv::get_app_version().c_str());
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "Usage: ballvane [Qt options]\n\n"
                "The Ballvane desktop app; ballvane-cli runs its operations without a window.\n\n"
                "Options:\n"
                "  --help     this text\n"
                "  --version  \"ballvane\" and the version\n"
                "  Qt's own options apply too, for example -platform offscreen.\n");
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto code = answer_without_window(argc, argv))
        return *code;
    int code = 0;
    {
        QApplication application(argc, argv);
        // Qt adopts the user's locale; numbers in stored documents, CSV and texts are
        // always written with a decimal point, whatever the desktop's language.
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName(QString::fromStdString(bv::get_app_display_name()));
        QApplication::setApplicationVersion(QString::fromStdString(bv::get_app_version()));
        bv::shell::SingleInstance instance(bv::runtime_base_path());
        const bool acquired = instance.acquire();
        if (!acquired && instance.held_elsewhere()) {
            // The workspace's window runs already: it comes forward instead of a second one.
            if (instance.hand_over())
                return 0;
            std::fprintf(stderr, "Ballvane is already open on this workspace.\n");
            return 1;
        }
        bv::shell::apply_dark_theme(application);
        // A workspace the user may not write still opens, to be read; the user is told
        // why nothing will be saved.
        if (!acquired) {
            const std::string text = "The workspace folder " + bv::runtime_base_path().string() +
                                     " is read-only. Ballvane shows what it holds, but nothing can be saved.";
            std::fprintf(stderr, "%s\n", text.c_str());
            bv::shell::QtDialogProvider().show_error(nullptr, bv::shell::app_title(),
                                                     QString::fromStdString(text));
        }
        try {
            // An interrupted restore that another process keeps from finishing stays
            // recorded for the next start rather than holding up the window.
            bv::ScopedLockWaitLimit brief(bv::shell::GUI_LOCK_WAIT_LIMIT);
            bv::recover_workspace(bv::runtime_base_path());
        } catch (const std::exception&) {
            // A workspace that cannot be tidied still opens; the next save reports the fault.
        }
        bv::shell::App window;
        QObject::connect(&instance, &bv::shell::SingleInstance::raise_requested, &window,
                         &bv::shell::App::raise_existing_window);
        code = QApplication::exec();
    }
    // An official fetch may still be running on a detached worker; it is abandoned.
    // Static destructors are skipped so they cannot pull shared state (HTTP, regex
    // tables) from under that worker while the process ends.
    std::fflush(nullptr);
    std::quick_exit(code);
}
