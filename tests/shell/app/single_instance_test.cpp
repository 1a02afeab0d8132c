// One window per workspace: the lock file and the local socket between two starts.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include "shell/app/single_instance.h"
#include "support/temp_dir.h"

using bv::shell::SingleInstance;

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void a_second_start_hands_over_to_the_first() {
        bv::test::TempDir workspace;
        SingleInstance first(workspace.path());
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &SingleInstance::raise_requested);
        SingleInstance second(workspace.path());
        QVERIFY(!second.acquire());
        QVERIFY(second.held_elsewhere());
        QVERIFY(second.hand_over());
        QTRY_COMPARE(raised.count(), 1);
    }

    void other_workspaces_each_get_their_own_window() {
        bv::test::TempDir one;
        bv::test::TempDir two;
        SingleInstance first(one.path());
        SingleInstance second(two.path());
        QVERIFY(first.acquire());
        QVERIFY(second.acquire());
        QVERIFY(SingleInstance::server_name(one.path()) != SingleInstance::server_name(two.path()));
    }

    void the_workspace_is_free_again_once_the_window_has_gone() {
        bv::test::TempDir workspace;
        {
            SingleInstance first(workspace.path());
            QVERIFY(first.acquire());
        }
        SingleInstance next(workspace.path());
        QVERIFY(next.acquire());
        // And it is the one a later start reaches, not a socket left by the first.
        QSignalSpy raised(&next, &SingleInstance::raise_requested);
        SingleInstance later(workspace.path());
        QVERIFY(!later.acquire());
        QVERIFY(later.hand_over());
        QTRY_COMPARE(raised.count(), 1);
    }

    // A window that crashed left its lock file behind; the next start takes it over.
    void a_lock_left_by_a_crashed_window_is_taken_over() {
        bv::test::TempDir workspace;
        QFile stale(QString::fromStdString((workspace.path() / ".ballvane-window.lock").string()));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray("2147483646\nballvane\n") + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        SingleInstance next(workspace.path());
        QVERIFY(next.acquire());
    }

    // A folder the user may not write is no sign of another window. Root may write any
    // folder with permission bits alone, so as root the folder is made immutable.
    void a_read_only_workspace_is_not_taken_for_another_window() {
        bv::test::TempDir workspace;
        const std::string folder = "'" + workspace.path().string() + "'";
        const bool root = ::geteuid() == 0;
        if (std::system(((root ? "chattr +i " : "chmod 555 ") + folder).c_str()) != 0)
            QSKIP("the folder cannot be made read-only here");
        SingleInstance instance(workspace.path());
        const bool acquired = instance.acquire();
        const bool elsewhere = instance.held_elsewhere();
        QCOMPARE(std::system(((root ? "chattr -i " : "chmod 755 ") + folder).c_str()), 0);
        QVERIFY(!acquired);
        QVERIFY(!elsewhere);
    }

    void a_hand_over_to_nobody_reports_failure() {
        bv::test::TempDir workspace;
        SingleInstance lone(workspace.path());
        QVERIFY(!lone.hand_over(200));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
