// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

// The real window on the current display with texts of growing length in a
// field that has the focus, its cursor blinking: how long putting the text
// in, selecting it (as a refusal does) and showing it takes, how busy the main thread then is while the user
// does nothing, and how late a timer that should fire every 20 ms gets to
// run. These figures chose the longest paste a field takes.
//
//   long_text_bench [LENGTH ...]

#include "Unit1.h"
#include "forms.h"
#include "form_fields.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    std::vector<qsizetype> lengths;
    for (int i = 1; i < argc; ++i)
        lengths.push_back(std::atoll(argv[i]));
    if (lengths.empty())
        lengths = {1000, 10000, 65536, 100000, 1000000};

    TForm1 form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        std::fprintf(stderr, "long_text_bench: the window never became active; the cursor will not blink\n");
    std::printf("%-10s %-13s %20s %16s %18s %8s\n", "length", "field", "set+select+show (ms)", "idle CPU (%)",
                "worst timer delay (ms)", "paints");
    for (const qsizetype length : lengths) {
        for (TEdit* edit : fieldsOf(form)) {
            edit->setFocus();
            QElapsedTimer shown;
            shown.start();
            edit->setText(QString(length, QLatin1Char('1')));
            edit->repaint();
            // A refused text stays selected: the costlier way to show it.
            edit->selectAll();
            edit->repaint();
            const double showMs = double(shown.nsecsElapsed()) / 1e6;
            QTest::qWait(600);  // past one blink

            constexpr int period = 20;
            double worstDelay = 0;
            QElapsedTimer clock;
            clock.start();
            qint64 last = 0;
            QTimer ticker;
            ticker.setTimerType(Qt::PreciseTimer);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                const qint64 now = clock.nsecsElapsed();
                worstDelay = std::max(worstDelay, double(now - last) / 1e6 - period);
                last = now;
            });
            const EventCounter paints(edit, [](QEvent* event) { return event->type() == QEvent::Paint; });
            const double cpuBefore = threadCpuMs();
            ticker.start(period);
            QTest::qWait(2000);
            ticker.stop();
            const double wallMs = double(clock.nsecsElapsed()) / 1e6;
            const double cpu = 100.0 * (threadCpuMs() - cpuBefore) / wallMs;
            std::printf("%-10lld %-13s %20.1f %16.1f %18.1f %8d\n", static_cast<long long>(length),
                        qPrintable(edit->objectName()), showMs, cpu, worstDelay, paints.count);
            std::fflush(stdout);
            edit->setText(QStringLiteral("0"));
        }
    }
    return 0;
}
