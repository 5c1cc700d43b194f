// LED identification: the exact library calls and pauses per selected row, and when the menu
// item is offered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <stdexcept>

#include "devices/LedIdentification.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/MockDriverLibrary.h"
#include "mocks/QtPrinters.h"

using testing::_;
using testing::Invoke;
using testing::NiceMock;

namespace {

// The mocked library calls and the pause callback all write to one trace, so a test can check
// their order against each other and not just how often each one ran.
class Leds : public testing::Test {
 protected:
  Leds() {
    ON_CALL(library, qelInitializeLibrary()).WillByDefault(Invoke([this] {
      trace << QStringLiteral("initialize");
      return 0;
    }));
    // The handle is told apart from the channel so that a mix-up shows.
    ON_CALL(library, qelOpenChannel(_, _)).WillByDefault(Invoke([this](int32_t ch, int32_t f) {
      trace << QStringLiteral("open %1 flags %2").arg(ch).arg(f);
      // With openResult empty, channel 5 opens as handle 105. A value set there is returned for
      // every open instead, which is how a test plays a failed one.
      return openResult.value_or(ch + 100);
    }));
    ON_CALL(library, vdFlashLeds(_, _, _))
        .WillByDefault(Invoke([this](int32_t h, int32_t a, int32_t t) {
          trace << QStringLiteral("leds %1 action %2 time %3").arg(h).arg(a).arg(t);
          return 0;
        }));
  }

  void flash() {
    // The cursor state is recorded before and after the run, so entry 0 of a trace is this marker
    // and the library calls start at entry 1.
    trace << (cursor.hourglass ? QStringLiteral("hourglass") : QStringLiteral("default"));
    // The pause is passed in as a callback that only records its length, so the tests spend no
    // real time waiting. It also counts the pauses that fall while the hourglass is shown.
    LedIdentification leds(library, list, cursor, [this](int ms) {
      trace << QStringLiteral("pause %1").arg(ms);
      if (cursor.hourglass) ++pausesUnderHourglass;
    });
    leds.FlashSelectedLeds();
    trace << (cursor.hourglass ? QStringLiteral("hourglass") : QStringLiteral("default"));
  }

  // Five cycles of action 0 then action 1, each call followed by its pause, give 20 trace entries
  // for one handle.
  static QStringList cyclesOf(int handle) {
    QStringList calls;
    for (int cycle = 0; cycle < 5; ++cycle)
      for (int action : {0, 1})
        calls << QStringLiteral("leds %1 action %2 time 300").arg(handle).arg(action)
              << QStringLiteral("pause 300");
    return calls;
  }

  NiceMock<MockDriverLibrary> library;
  FakeDeviceListView list;
  FakeScreenCursor cursor;
  QStringList trace;
  std::optional<int32_t> openResult;
  int pausesUnderHourglass = 0;
};

// Row channels 5, 6, 7 with rows 0 and 2 selected: row 0 is served to its end before row 2.
TEST_F(Leds, BlinksEachSelectedRowInListOrder) {
  list.add(QStringLiteral("tolmi"), 1, true, 5);
  list.add(QStringLiteral("tolmu"), 2, false, 6);
  list.add(QStringLiteral("tolmir"), 3, true, 7);
  flash();

  const QStringList expected = QStringList{QStringLiteral("default"), QStringLiteral("initialize"),
                                           QStringLiteral("open 5 flags 0")} +
                               cyclesOf(105) + QStringList{QStringLiteral("open 7 flags 0")} +
                               cyclesOf(107) + QStringList{QStringLiteral("default")};
  EXPECT_EQ(trace, expected);
  // Two selected rows with ten pauses each: all 20 must pass under the hourglass.
  EXPECT_EQ(pausesUnderHourglass, 20);
  // One change each way for the whole run, not one pair per row.
  EXPECT_EQ(cursor.history, (QStringList{QStringLiteral("hourglass"), QStringLiteral("default")}));
  // Nothing of the list changes.
  EXPECT_EQ(list.selectedCount(), 2);
}

TEST_F(Leds, WithNoRowSelectedOnlyInitializesTheLibrary) {
  list.add(QStringLiteral("tolmi"), 1, false);
  flash();
  EXPECT_EQ(trace, (QStringList{QStringLiteral("default"), QStringLiteral("initialize"),
                                QStringLiteral("default")}));
  EXPECT_EQ(cursor.history, (QStringList{QStringLiteral("hourglass"), QStringLiteral("default")}));
}

// An unplugged device is not detected: the failed open's result is used as the handle and its
// time still passes.
TEST_F(Leds, AFailedOpenStillGetsItsCallsAndPauses) {
  list.add(QStringLiteral("tolmi"), 1, true, 2);
  openResult = -1;
  flash();
  // Skips the cursor marker, the initialize and the open; the next 20 entries are one device's
  // full run, here with -1 as the handle.
  EXPECT_EQ(trace.mid(3, 20), cyclesOf(-1));
}

TEST_F(Leds, RestoresTheDefaultCursorWhenACallThrows) {
  list.add(QStringLiteral("tolmi"), 1, true, 2);
  // The later ON_CALL takes precedence over the fixture's, so the first LED call throws while the
  // hourglass is still up.
  ON_CALL(library, vdFlashLeds(_, _, _)).WillByDefault(testing::Throw(std::runtime_error("fault")));
  LedIdentification leds(library, list, cursor, [](int) {});
  EXPECT_THROW(leds.FlashSelectedLeds(), std::runtime_error);
  EXPECT_FALSE(cursor.hourglass);
}

TEST_F(Leds, MenuItemIsOfferedOnlyWithASelectedRow) {
  EXPECT_FALSE(flashLedsEnabled(list));
  list.add(QStringLiteral("tolmi"), 1, false);
  list.add(QStringLiteral("tolmu"), 2, false);
  // Rows alone are not enough; one of them has to be selected.
  EXPECT_FALSE(flashLedsEnabled(list));
  list.setSelected(1, true);
  EXPECT_TRUE(flashLedsEnabled(list));
}

}  // namespace
