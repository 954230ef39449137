// The one run of a write: what the operator is shown for each outcome of the write, the
// read-back and a stop, and what is asked of the device.

#include "config/rd_wr_ini.h"
#include "config/write_check.h"

#include "support/scripted_operator.h"

#include <gtest/gtest.h>

namespace
{

TEST(WriteAndReport, OneResultOrNoneAfterAStop)
{
    const WriteCheck kept{true, {}, QString()};
    const WriteCheck notKept{true, {{"rate", "Швидкість", "57600", "9600"}}, QString()};
    const WriteCheck silent = NotReadBack(QStringLiteral("Пристрій не відповідає"));
    struct Case {
        const char* what;
        bool acknowledged;
        bool verify;
        WriteCheck check;
        bool stopped; // the operator stopped the write, or the read-back when the write went
        bool result;
        bool readBackAsked;
        QStringList shown; // besides what the stop hook itself tells
    };
    const Case cases[] = {
        {"kept", true, true, kept, false, true, true, {"Notice: Параметри записані у пристрій"}},
        {"not kept",
         true,
         true,
         notKept,
         false,
         false,
         true,
         {"Error: Пристрій зберіг не те, що записано: | Швидкість: записано 57600, прочитано "
          "9600"}},
        {"not read back",
         true,
         true,
         silent,
         false,
         false,
         true,
         {"Notice: Запис не перевірено: | не вдалося прочитати параметри з пристрою. Пристрій не "
          "відповідає"}},
        {"verification off",
         true,
         false,
         notKept,
         false,
         true,
         false,
         {"Notice: Параметри записані у пристрій"}},
        {"not acknowledged", false, true, kept, false, false, false, {}},
        {"write stopped", false, true, kept, true, false, false, {}},
        {"read-back stopped", true, true, silent, true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedOperator op;
        ConnSet().cur.VerifyWrites = c.verify;
        bool readBackAsked = false;
        int stopAsked = 0;
        const bool result = WriteAndReport([&] { return c.acknowledged; },
                                           [&] {
                                               readBackAsked = true;
                                               return c.check;
                                           },
                                           [&] {
                                               ++stopAsked;
                                               return c.stopped;
                                           });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(readBackAsked, c.readBackAsked);
        EXPECT_EQ(op.shown, c.shown);
        // Asked once, after the write that failed or after the read-back.
        EXPECT_EQ(stopAsked, !c.acknowledged || c.verify ? 1 : 0);
    }
    ConnSet().cur.VerifyWrites = true;
}

} // namespace
