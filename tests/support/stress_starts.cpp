// Starts the ADB client beside it the way the program does (run_adb), RUNS times, and
// reports how many runs failed to start and how many came back with other output than the
// client was scripted to print. tools/stress_starts.sh runs several at once.
// usage: stress_starts RUNS [CLIENT]
//   CLIENT: the file beside it to run as adb.exe, by default the tests' fake client.

#include "adb_bridge.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = arguments.value(1, QStringLiteral("1000")).toInt();

    FakeAdb fake;
    if (arguments.size() > 2) {
        const QString client = FakeAdb::file_path(arguments[2]);
        if (!QFile::remove(FakeAdb::client_path()) || !QFile::copy(client, FakeAdb::client_path()))
            qFatal("cannot place %s as adb.exe", qPrintable(client));
    }
    fake.on({"devices"}, {{.out = LISTING_READY}});
    const QString expected = LISTING_READY.trimmed();

    QTextStream out(stdout);
    int failed_starts = 0, mismatches = 0;
    for (int run = 0; run < runs; ++run) {
        const AdbResult result = run_adb({"devices"});
        if (result.code == 0 && result.output == expected)
            continue;
        const bool failed_start =
            result.code == 1 && result.output.startsWith(QStringLiteral("ADB 실행 실패: "));
        (failed_start ? failed_starts : mismatches)++;
        // The first few say what happened, and when on the system's monotonic clock (as
        // a kernel trace of the processes would show it).
        if (failed_starts + mismatches <= 3) {
            QElapsedTimer now;
            now.start();
            out << "run " << run << " at " << now.msecsSinceReference() << " ms: code "
                << result.code << ", output " << result.output << '\n';
        }
    }
    // The record shows whether a failed start ever reached the client.
    out << "runs=" << runs << " failed_starts=" << failed_starts << " mismatches=" << mismatches
        << " client_runs=" << fake.calls().size() << '\n';
    return 0;
}
