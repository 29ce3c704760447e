// The idle timer adaptor: ticks only while enabled, restarts postpone them, a tick may run nested
// inside itself, and no tick comes early.
#include "app/qtidletimer.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(QtIdleTimerTest, TicksOnlyWhileEnabled) {
    QtIdleTimer timer(20);
    int ticks = 0;
    timer.setOnTimer([&] { ++ticks; });
    QTest::qWait(80);
    EXPECT_EQ(ticks, 0); // created disabled
    timer.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    timer.setEnabled(false);
    const int stopped = ticks;
    QTest::qWait(80);
    EXPECT_EQ(ticks, stopped);
}

TEST(QtIdleTimerTest, RestartingPostponesTheTick) {
    QtIdleTimer timer(200);
    int ticks = 0;
    timer.setOnTimer([&] { ++ticks; });
    timer.setEnabled(true);
    // Keep restarting, as key presses do, for well over one interval.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
        timer.setEnabled(false);
        timer.setEnabled(true);
        QTest::qWait(20);
    }
    EXPECT_EQ(ticks, 0);
    timer.setInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }, 2000));
}

TEST(QtIdleTimerTest, ATickThatSetsTheIntervalCanRunNestedInsideItself) {
    // The idle remark sets a new interval and then processes messages while it types; a tick
    // that falls due meanwhile runs inside it.
    QtIdleTimer timer(10);
    int depth = 0, deepest = 0, ticks = 0;
    timer.setOnTimer([&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        timer.setInterval(10);
        if (depth == 1) {
            QElapsedTimer clock;
            clock.start();
            while (deepest < 2 && clock.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        --depth;
    });
    timer.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 3000));
    timer.setEnabled(false);
    EXPECT_EQ(deepest, 2);
}

TEST(QtIdleTimerTest, TicksOnTimeNeverEarly) {
    // Eight timers of 2000 ms started 13 ms apart, so that their due times fall at different
    // fractions of a second: a coarse timer would move several of them by up to 100 ms, to the
    // nearest round fraction, early as often as late. A busy machine only makes a tick late, so
    // no tick may be early, and the best must be on time.
    constexpr int kTimers = 8, kInterval = 2000;
    std::vector<std::unique_ptr<QtIdleTimer>> timers;
    std::vector<QElapsedTimer> clocks(kTimers);
    std::vector<qint64> ticked(kTimers, -1);
    for (int i = 0; i < kTimers; ++i) {
        timers.push_back(std::make_unique<QtIdleTimer>(kInterval));
        QtIdleTimer* timer = timers.back().get();
        timer->setOnTimer([&, i, timer] {
            if (ticked[i] < 0)
                ticked[i] = clocks[i].elapsed();
            timer->setEnabled(false);
        });
        clocks[i].start();
        timer->setEnabled(true);
        QTest::qWait(13);
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::none_of(ticked.begin(), ticked.end(), [](qint64 t) { return t < 0; }); },
        10000));
    QStringList shown;
    for (int i = 0; i < kTimers; ++i) {
        EXPECT_GE(ticked[i], kInterval - 10) << "timer " << i << " ticked early";
        shown << QString::number(ticked[i]);
    }
    ::testing::Test::RecordProperty("ticked_ms", shown.join(' ').toStdString());
    EXPECT_LE(*std::min_element(ticked.begin(), ticked.end()), kInterval + 40);
}
