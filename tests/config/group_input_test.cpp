// The rules by which the editors take a network or port group from the operator's input.

#include "config/group_input.h"
#include "config/rates.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Kind = InputRefusal::Kind;
using Refusal = std::optional<InputRefusal>;

constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

// Maps a field to the name that failure messages print, by indexing the table with the
// enumerator's integer value. The table therefore relies on InputField's enumerators running from
// zero in exactly this order, with Mode first and Timeout thirteenth.
const char* FieldName(InputField field)
{
    // Thirteen names, one per InputField. A new field needs its name inserted at the matching
    // position, or every later field prints under its neighbour's name.
    static const char* const names[] = {"Mode",   "Ip",         "Mask",     "Gateway", "Regim",
                                        "Port",   "RemotePort", "RemoteIp", "Rate",    "StopBits",
                                        "Parity", "DataBits",   "Timeout"};
    return names[int(field)];
}

// A refusal as one line, so that a mismatch shows every part of both sides.
std::string Describe(const Refusal& r)
{
    // An empty optional means the input was taken, so comparing a result's description with
    // "accepted" checks for success in a single line.
    if (!r)
        return "accepted";
    // Indexed by the refusal's kind, so these five names must follow the order of
    // InputRefusal::Kind.
    static const char* const kinds[] = {"NoMode", "Incomplete", "NotANumber", "OutOfRange",
                                        "TimeoutRange"};
    // For example, Refused(OutOfRange, Port, 0, "70000") prints as: OutOfRange Port[0] "70000".
    // The octet and the text are always printed, so a refusal that matches on kind and field but
    // carries another octet or text still fails the comparison.
    return std::string(kinds[r->kind]) + " " + FieldName(r->field) + "[" +
           std::to_string(r->octet) + "] \"" + r->text.toStdString() + "\"";
}

// The octet defaults to 0 and the text to empty. That fits the Incomplete and NoMode refusals the
// tests expect, which name only the field (and, for the IP rows, the octet) and carry no text.
Refusal Refused(Kind kind, InputField field, int octet = 0, const QString& text = QString())
{
    return InputRefusal{kind, field, octet, text};
}

// Builds one four-octet row from C strings, each of which converts implicitly to QString.
std::array<QString, 4> Octets(const char* a, const char* b, const char* c, const char* d)
{
    return {a, b, c, d};
}

// ---------------------------------------------------------------------------------------
// ParseWholeNumber

TEST(GroupInputNumber, OnlyAnOptionalMinusAndDigits)
{
    // Each text is paired with the value ParseWholeNumber must return, or with nullopt when the
    // text must be refused.
    const struct {
        QString text;
        std::optional<qint64> value;
    } cases[] = {
        {"0", 0},
        {"255", 255},
        {"-1", -1},
        {"-0", 0},
        {"007", 7},
        {"65536", 65536},
        {"9223372036854775807", kLargest},
        {"9223372036854775808", kLargest},
        {"123456789012345678901234567890", kLargest},
        {"-123456789012345678901234567890", -kLargest},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"+5", std::nullopt},
        {"1%", std::nullopt},
        {"1'0", std::nullopt},
        {"x7", std::nullopt},
        {"1-", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {QStringLiteral("\u0661"), std::nullopt}, // an Arabic-Indic digit one
        {QStringLiteral("\uFF15"), std::nullopt}, // a full-width five
        {"123456789012345678901234567890x", std::nullopt},
    };
    // The streamed text is printed only on a mismatch, so a failure shows which input went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << c.text.toStdString();
}

// ---------------------------------------------------------------------------------------
// The network group

// The twelve octet fields, in the order they are checked: column by column, and in each the
// address, the mask and the gateway.
struct NetPlace {
    // One of Ip, Mask or Gateway. At() treats any other field as Gateway.
    InputField field;
    // Column index 0..3 within the chosen row.
    int octet;
};

// The octet is the outer loop and the field the inner one. The result is Ip[0], Mask[0],
// Gateway[0], Ip[1], …, Gateway[3]: twelve places, where place 3 is Ip[1] and place 11 is
// Gateway[3].
std::vector<NetPlace> NetPlacesInOrder()
{
    std::vector<NetPlace> places;
    for (int octet = 0; octet < 4; ++octet) {
        for (InputField f : {InputField::Ip, InputField::Mask, InputField::Gateway})
            places.push_back({f, octet});
    }
    return places;
}

std::string Name(const NetPlace& p)
{
    // The parentheses make the right-hand side a std::string first. Without them, FieldName's
    // const char* plus "[" would be a sum of two pointers, which does not compile.
    return FieldName(p.field) + ("[" + std::to_string(p.octet) + "]");
}

// Returns a reference into the row the field selects, so a test can clear or overwrite a single
// octet in place.
QString& At(NetInput& in, const NetPlace& p)
{
    auto& row = p.field == InputField::Ip     ? in.ip
                : p.field == InputField::Mask ? in.mask
                                              : in.gateway;
    // The cast is needed because the rows are std::array, which is indexed by size_t.
    return row[size_t(p.octet)];
}

// Manual input whose three rows hold different numbers, so a row taken for another shows.
NetInput ManualInput()
{
    // Mode 0 is the manual mode, the only one in which TakeNetInput reads and stores the twelve
    // octet fields.
    NetInput in;
    in.mode = 0;
    // The three rows differ in every column except a few leading octets of ip and gateway. If
    // those two rows were swapped, the stored group would no longer match.
    in.ip = Octets("192", "168", "1", "200");
    in.mask = Octets("255", "255", "255", "0");
    in.gateway = Octets("192", "168", "1", "1");
    return in;
}

// A group that differs from what ManualInput stores everywhere.
NetConfig OldNet()
{
    // Every address here differs from ManualInput's, so a group left unchanged after a refusal
    // cannot be mistaken for a group that was overwritten.
    NetConfig net;
    net.ip_adr = {10, 0, 0, 7};
    net.net_mask = {255, 0, 0, 0};
    net.gateway = {10, 0, 0, 1};
    // 255 is the code NetInputFrom shows as "not chosen" (mode -1). Starting from it also proves
    // that an accepted input sets ip_prz.
    net.ip_prz = 255;
    return net;
}

// Checks both parts of a refusal: the exact description of what was refused, and that the target
// group was left untouched. A refused input must not write even some of its fields.
void ExpectNetRefused(const NetInput& in, const Refusal& want, const std::string& what)
{
    // A fresh copy for each call, so a partial write from an earlier call cannot hide behind an
    // equal start value.
    NetConfig net = OldNet();
    EXPECT_EQ(Describe(TakeNetInput(in, net)), Describe(want)) << what;
    EXPECT_TRUE(net == OldNet()) << what << ": a refused group must stay as it was";
}

// Only modes 0 and 1 are accepted. Any other mode is refused as NoMode on the Mode field before
// any octet is looked at, which is why an input with all fields empty gets the same refusal.
TEST(GroupInputNet, AModeOtherThanManualOrAutomaticIsNoMode)
{
    // This covers values on both sides of the two valid codes, including the int extremes and
    // 255/256 around the byte boundary.
    for (int mode : {-1, 2, 255, 256, std::numeric_limits<int>::min()}) {
        NetInput complete = ManualInput();
        complete.mode = mode;
        ExpectNetRefused(complete, Refused(Kind::NoMode, InputField::Mode),
                         "mode " + std::to_string(mode));
        NetInput empty;
        empty.mode = mode;
        ExpectNetRefused(empty, Refused(Kind::NoMode, InputField::Mode),
                         "mode " + std::to_string(mode) + ", empty fields");
    }
}

// Completeness of all twelve octets is checked, in column order, before any of them is parsed. The
// first empty place therefore wins over every later empty field and over a bad number placed
// anywhere, earlier places included.
TEST(GroupInputNet, ManualModeRefusesTheFirstEmptyOctetInColumnOrder)
{
    const std::vector<NetPlace> places = NetPlacesInOrder();
    // Each pass empties a single place; that place's position in NetPlacesInOrder fixes which
    // refusal is expected.
    for (size_t first = 0; first < places.size(); ++first) {
        NetInput in = ManualInput();
        At(in, places[first]).clear();
        const Refusal want = Refused(Kind::Incomplete, places[first].field, places[first].octet);
        ExpectNetRefused(in, want, "empty " + Name(places[first]));

        // Every later empty field, and every bad number anywhere, leaves the first empty one
        // decisive.
        for (size_t later = first + 1; later < places.size(); ++later) {
            // A copy that already has the first gap, plus a second gap further along the order.
            NetInput two = in;
            At(two, places[later]).clear();
            ExpectNetRefused(two, want,
                             "empty " + Name(places[first]) + " and " + Name(places[later]));
        }
        for (size_t other = 0; other < places.size(); ++other) {
            if (other == first)
                continue;
            NetInput bad = in;
            // Odd places get "x" (not a number) and even places get "300" (out of range), so both
            // kinds of bad number are tried before and after the gap.
            At(bad, places[other]) = other % 2 ? "x" : "300";
            ExpectNetRefused(bad, want,
                             "empty " + Name(places[first]) + ", bad " + Name(places[other]));
        }
    }
}

TEST(GroupInputNet, ManualModeRefusesTheFirstBadOctetInColumnOrder)
{
    const std::vector<NetPlace> places = NetPlacesInOrder();
    // Text that ParseWholeNumber cannot read is NotANumber, while readable text outside 0..255 is
    // OutOfRange. "-1" is readable, because a leading minus is accepted. The 26-digit string
    // saturates to the largest qint64 and is therefore out of range, not unreadable.
    const struct {
        QString text;
        Kind kind;
    } bad[] = {
        {"300", Kind::OutOfRange}, {"256", Kind::OutOfRange},
        {"-1", Kind::OutOfRange},  {"99999999999999999999999999", Kind::OutOfRange},
        {"1%", Kind::NotANumber},  {"1'0", Kind::NotANumber},
        {" 1", Kind::NotANumber},  {"-", Kind::NotANumber},
    };
    for (size_t first = 0; first < places.size(); ++first) {
        for (const auto& b : bad) {
            NetInput in = ManualInput();
            At(in, places[first]) = b.text;
            // Number refusals carry the rejected text verbatim, so the message can show what the
            // operator typed.
            const Refusal want = Refused(b.kind, places[first].field, places[first].octet, b.text);
            ExpectNetRefused(in, want, Name(places[first]) + " " + b.text.toStdString());
        }
        // A later bad field of the other kind does not take its place.
        for (size_t later = first + 1; later < places.size(); ++later) {
            // Two bad places, in both arrangements of kind. The earlier place in column order is
            // reported whatever its kind, so numbers are checked in one pass and not kind by kind.
            NetInput in = ManualInput();
            At(in, places[first]) = "300";
            At(in, places[later]) = "x";
            ExpectNetRefused(
                in, Refused(Kind::OutOfRange, places[first].field, places[first].octet, "300"),
                Name(places[first]) + " before " + Name(places[later]));
            At(in, places[first]) = "x";
            At(in, places[later]) = "300";
            ExpectNetRefused(
                in, Refused(Kind::NotANumber, places[first].field, places[first].octet, "x"),
                Name(places[first]) + " before " + Name(places[later]));
        }
    }
}

TEST(GroupInputNet, ManualModeStoresTheThreeAddresses)
{
    NetConfig net = OldNet();
    // Mode 0 replaces all three addresses and sets ip_prz to 0. Every field of OldNet changes, and
    // the whole struct is compared.
    ASSERT_EQ(Describe(TakeNetInput(ManualInput(), net)), "accepted");
    NetConfig want;
    want.ip_adr = {192, 168, 1, 200};
    want.net_mask = {255, 255, 255, 0};
    want.gateway = {192, 168, 1, 1};
    want.ip_prz = 0;
    EXPECT_TRUE(net == want);

    // Edge texts that must be accepted: leading zeros ("007" becomes 7, "00" becomes 0), "-0"
    // becomes 0, and both ends of 0..255.
    NetInput bounds;
    bounds.mode = 0;
    bounds.ip = Octets("0", "255", "007", "00");
    bounds.mask = Octets("255", "0", "-0", "128");
    bounds.gateway = Octets("1", "2", "3", "4");
    ASSERT_EQ(Describe(TakeNetInput(bounds, net)), "accepted");
    EXPECT_EQ(net.ip_adr, (IpAddress{0, 255, 7, 0}));
    EXPECT_EQ(net.net_mask, (IpAddress{255, 0, 0, 128}));
    EXPECT_EQ(net.gateway, (IpAddress{1, 2, 3, 4}));
    EXPECT_EQ(net.ip_prz, 0);
}

// Mode 1 never reads the octet rows. Empty, malformed and valid rows all give the same result:
// ip_prz becomes 1 and the stored addresses stay as they were.
TEST(GroupInputNet, AutomaticModeIgnoresTheOctetFields)
{
    NetInput empty;
    empty.mode = 1;
    NetInput bad = ManualInput();
    bad.mode = 1;
    // Holds an out-of-range, a non-numeric, an empty and a negative octet together; in manual mode
    // this row would be refused.
    bad.ip = Octets("300", "x", "", "-1");
    NetInput good = ManualInput();
    good.mode = 1;
    for (const NetInput& in : {empty, bad, good}) {
        NetConfig net = OldNet();
        ASSERT_EQ(Describe(TakeNetInput(in, net)), "accepted");
        NetConfig want = OldNet();
        want.ip_prz = 1;
        EXPECT_TRUE(net == want) << "the addresses are kept";
    }
}

// NetInputFrom maps ip_prz to the mode list as follows. Codes 0 and 1 select their own entry. Code
// 255 selects nothing (-1). Any other code selects kValueOutsideList and records its decimal text
// under the Mode field in `outside`.
TEST(GroupInputNet, ControlsShowTheGroup)
{
    NetConfig net = OldNet();
    // 255 is "not chosen"; any other code the list does not have shows as its number.
    const struct {
        quint8 prz;
        int mode;
        QString outside;
    } modes[] = {{0, 0, ""},
                 {1, 1, ""},
                 {2, kValueOutsideList, "2"},
                 {7, kValueOutsideList, "7"},
                 {255, -1, ""}};
    for (const auto& m : modes) {
        net.ip_prz = m.prz;
        EXPECT_EQ(NetInputFrom(net).mode, m.mode) << "ip_prz " << int(m.prz);
        // value() returns an empty QString for a field with no entry, so "" here means no outside
        // text was recorded.
        EXPECT_EQ(NetInputFrom(net).outside.value(InputField::Mode), m.outside);
    }
    // The octets are shown as plain decimal text, with no padding.
    const NetInput in = NetInputFrom(net);
    EXPECT_EQ(in.ip, Octets("10", "0", "0", "7"));
    EXPECT_EQ(in.mask, Octets("255", "0", "0", "0"));
    EXPECT_EQ(in.gateway, Octets("10", "0", "0", "1"));
}

TEST(GroupInputNet, RoundTrip)
{
    // A manual group survives being shown and taken back in full, including ip_prz 0.
    NetConfig manual = OldNet();
    manual.ip_prz = 0;
    NetConfig back;
    ASSERT_EQ(Describe(TakeNetInput(NetInputFrom(manual), back)), "accepted");
    EXPECT_TRUE(back == manual);

    // In automatic mode, showing and taking back keeps the target's own addresses and changes only
    // ip_prz, so the result is the default group with the gateway the test put there and ip_prz 1.
    NetConfig automatic = manual;
    automatic.ip_prz = 1;
    NetConfig target;
    target.gateway = {1, 2, 3, 4};
    ASSERT_EQ(Describe(TakeNetInput(NetInputFrom(automatic), target)), "accepted");
    NetConfig want;
    want.gateway = {1, 2, 3, 4};
    want.ip_prz = 1;
    EXPECT_TRUE(target == want) << "automatic mode keeps the target's addresses";
}

// ---------------------------------------------------------------------------------------
// A port group

// A complete TCP client input; its remote values differ from those of OldPort.
PortInput ClientInput()
{
    // Regim 1 is the TCP client, one of the two regims (1 and 3) whose remote port and remote
    // address must be filled.
    PortInput in;
    in.regim = 1;
    in.port = "5000";
    in.remotePort = "6001";
    in.remoteIp = Octets("192", "168", "0", "77");
    // Rate, stop bits, parity and data bits are list indices, not stored values. StoresTheGroup
    // shows index 15 stored as 19200, and data-bits index 0 stored as 7.
    in.rate = 15; // 19200
    in.stopBits = 2;
    in.parity = 1;
    in.dataBits = 0;
    in.timeout = "40";
    return in;
}

// Keeps the client's local fields and empties the remote side. `{}` gives four empty octet
// strings, which a server regim never reads.
PortInput ServerInput(int regim)
{
    PortInput in = ClientInput();
    in.regim = regim;
    in.remotePort.clear();
    in.remoteIp = {};
    return in;
}

// A group unlike anything the tests store, to show what is kept and what is replaced.
PortConfig OldPort()
{
    // Every value differs from what ClientInput stores, so the comparisons detect any field that
    // was kept by mistake or replaced by mistake.
    PortConfig g;
    g.regim = 3;
    g.port = 1111;
    g.remote_ip_adr = {10, 9, 8, 7};
    g.remote_port = 2222;
    // 115200 is shown as rate index 20 and {3, 4, 8} as stop bits 3, parity 4, data-bits index 1
    // (see ControlsShowTheGroup).
    g.rate = 115200;
    g.port_sett = {3, 4, 8};
    g.timeout = 99;
    return g;
}

struct PortRefusedCase {
    const char* name;
    // Applied to a fresh ClientInput before each call, so each case differs from a complete, valid
    // input only in the changes it makes.
    std::function<void(PortInput&)> change; // made to ClientInput()
    Refusal want;
};

TEST(GroupInputPort, RefusesTheFirstFailingCheck)
{
    using F = InputField;
    // The list fields are refused as Incomplete both for -1 (nothing chosen) and for an index one
    // past the list's last entry, which is 4 for regim, 22 for rate, 4 for stop bits, 5 for parity
    // and 2 for data bits.
    const PortRefusedCase cases[] = {
        // Lists without a choice, including an index past the list's end.
        {"NoMode", [](PortInput& in) { in.regim = -1; }, Refused(Kind::Incomplete, F::Regim)},
        {"Mode4", [](PortInput& in) { in.regim = 4; }, Refused(Kind::Incomplete, F::Regim)},
        {"NoRate", [](PortInput& in) { in.rate = -1; }, Refused(Kind::Incomplete, F::Rate)},
        {"Rate22", [](PortInput& in) { in.rate = 22; }, Refused(Kind::Incomplete, F::Rate)},
        {"NoStopBits", [](PortInput& in) { in.stopBits = -1; },
         Refused(Kind::Incomplete, F::StopBits)},
        {"StopBits4", [](PortInput& in) { in.stopBits = 4; },
         Refused(Kind::Incomplete, F::StopBits)},
        {"NoParity", [](PortInput& in) { in.parity = -1; }, Refused(Kind::Incomplete, F::Parity)},
        {"Parity5", [](PortInput& in) { in.parity = 5; }, Refused(Kind::Incomplete, F::Parity)},
        {"NoDataBits", [](PortInput& in) { in.dataBits = -1; },
         Refused(Kind::Incomplete, F::DataBits)},
        {"DataBits2", [](PortInput& in) { in.dataBits = 2; },
         Refused(Kind::Incomplete, F::DataBits)},
        {"EmptyPort", [](PortInput& in) { in.port.clear(); }, Refused(Kind::Incomplete, F::Port)},
        {"EmptyTimeout", [](PortInput& in) { in.timeout.clear(); },
         Refused(Kind::Incomplete, F::Timeout)},
        // The client's remote side must be filled.
        {"EmptyRemotePort", [](PortInput& in) { in.remotePort.clear(); },
         Refused(Kind::Incomplete, F::RemotePort)},
        {"EmptyRemoteOctet0", [](PortInput& in) { in.remoteIp[0].clear(); },
         Refused(Kind::Incomplete, F::RemoteIp, 0)},
        {"EmptyRemoteOctet3UdpClient",
         [](PortInput& in) {
             // Regim 3, the UDP client, needs the remote side just as the TCP client does; here
             // its last octet is empty.
             in.regim = 3;
             in.remoteIp[3].clear();
         },
         Refused(Kind::Incomplete, F::RemoteIp, 3)},
        // Every field is checked for being filled before any is read as a number.
        {"EmptyTimeoutBeforeRemoteFields",
         [](PortInput& in) {
             // Three problems at once. The empty time-out is reported because all emptiness checks
             // run before any parsing, and Timeout comes before RemotePort in the order checked.
             in.timeout.clear();
             in.remotePort.clear();
             in.port = "x";
         },
         Refused(Kind::Incomplete, F::Timeout)},
        {"EmptyRemoteOctetBeforeBadNumbers",
         [](PortInput& in) {
             // A non-numeric remote port and an out-of-range local port both lose to the empty
             // remote octet: nothing is parsed while a field is still empty.
             in.remotePort = "x";
             in.remoteIp[2].clear();
             in.port = "70000";
         },
         Refused(Kind::Incomplete, F::RemoteIp, 2)},
        // Numbers and their ranges: remote port, remote octets, local port, time-out.
        {"Port70000", [](PortInput& in) { in.port = "70000"; },
         Refused(Kind::OutOfRange, F::Port, 0, "70000")},
        {"Port65536", [](PortInput& in) { in.port = "65536"; },
         Refused(Kind::OutOfRange, F::Port, 0, "65536")},
        {"PortMinus1", [](PortInput& in) { in.port = "-1"; },
         Refused(Kind::OutOfRange, F::Port, 0, "-1")},
        {"PortHuge", [](PortInput& in) { in.port = "123456789012345678901234567890"; },
         Refused(Kind::OutOfRange, F::Port, 0, "123456789012345678901234567890")},
        {"PortPercent", [](PortInput& in) { in.port = "1%"; },
         Refused(Kind::NotANumber, F::Port, 0, "1%")},
        {"RemotePort65536", [](PortInput& in) { in.remotePort = "65536"; },
         Refused(Kind::OutOfRange, F::RemotePort, 0, "65536")},
        {"RemotePortLetters", [](PortInput& in) { in.remotePort = "x7"; },
         Refused(Kind::NotANumber, F::RemotePort, 0, "x7")},
        {"RemoteOctet256", [](PortInput& in) { in.remoteIp[1] = "256"; },
         Refused(Kind::OutOfRange, F::RemoteIp, 1, "256")},
        {"RemoteOctet3Minus1", [](PortInput& in) { in.remoteIp[3] = "-1"; },
         Refused(Kind::OutOfRange, F::RemoteIp, 3, "-1")},
        {"RemoteOctetApostrophe", [](PortInput& in) { in.remoteIp[0] = "1'0"; },
         Refused(Kind::NotANumber, F::RemoteIp, 0, "1'0")},
        {"Timeout256", [](PortInput& in) { in.timeout = "256"; },
         Refused(Kind::TimeoutRange, F::Timeout, 0, "256")},
        {"TimeoutMinus1", [](PortInput& in) { in.timeout = "-1"; },
         Refused(Kind::TimeoutRange, F::Timeout, 0, "-1")},
        {"TimeoutPercent", [](PortInput& in) { in.timeout = "1%"; },
         Refused(Kind::NotANumber, F::Timeout, 0, "1%")},
        {"RemotePortBeforeRemoteOctet",
         [](PortInput& in) {
             // Numbers are checked in this order: remote port, remote octets 0..3, local port,
             // then time-out. The remote port's range error therefore wins over a bad first octet.
             in.remotePort = "65536";
             in.remoteIp[0] = "x";
         },
         Refused(Kind::OutOfRange, F::RemotePort, 0, "65536")},
        {"FirstBadRemoteOctet",
         [](PortInput& in) {
             // Within the remote address the lowest index is reported first, whether it is a bad
             // number or a range error.
             in.remoteIp[1] = "x";
             in.remoteIp[2] = "300";
         },
         Refused(Kind::NotANumber, F::RemoteIp, 1, "x")},
        {"RemoteOctetBeforeLocalPort",
         [](PortInput& in) {
             in.remoteIp[3] = "300";
             in.port = "x";
         },
         Refused(Kind::OutOfRange, F::RemoteIp, 3, "300")},
        {"LocalPortBeforeTimeout",
         [](PortInput& in) {
             in.port = "70000";
             in.timeout = "x";
         },
         Refused(Kind::OutOfRange, F::Port, 0, "70000")},
        // A server has no remote side: its fields are not read, whatever they hold.
        {"TcpServerBadRemoteThenBadPort",
         [](PortInput& in) {
             // Regim 0 is the TCP server. Its remote fields are neither checked nor parsed, so the
             // first problem found is the local port.
             in.regim = 0;
             in.remotePort = "x";
             in.remoteIp[0] = "300";
             in.port = "65536";
         },
         Refused(Kind::OutOfRange, F::Port, 0, "65536")},
        {"UdpServerEmptyRemoteThenBadTimeout",
         [](PortInput& in) {
             // Regim 2 is the UDP server. The time-out has its own kind, TimeoutRange, for values
             // outside 0..255, while ports use OutOfRange.
             in.regim = 2;
             in.remotePort.clear();
             in.remoteIp = {};
             in.timeout = "256";
         },
         Refused(Kind::TimeoutRange, F::Timeout, 0, "256")},
    };
    for (const PortRefusedCase& c : cases) {
        // Each case starts from the complete client input, so the only problems are those the
        // lambda adds.
        PortInput in = ClientInput();
        c.change(in);
        PortConfig group = OldPort();
        EXPECT_EQ(Describe(TakePortInput(in, group)), Describe(c.want)) << c.name;
        // Whole-struct equality, so no field of the group may change on a refusal.
        EXPECT_TRUE(group == OldPort()) << c.name << ": a refused group must stay as it was";
    }
}

// Filling an empty form in the order of its controls: each step is refused on the next one.
TEST(GroupInputPort, EmptyControlsAreNamedInTheOrderOfTheForm)
{
    using F = InputField;
    // Each step names the field that must be reported as missing, and then the value that fills
    // it. The steps follow the order in which emptiness is checked.
    const struct {
        F missing;
        int octet;
        std::function<void(PortInput&)> fill;
    } steps[] = {
        {F::Regim, 0, [](PortInput& in) { in.regim = 3; }},
        {F::Port, 0, [](PortInput& in) { in.port = "1"; }},
        {F::Rate, 0, [](PortInput& in) { in.rate = 0; }},
        {F::StopBits, 0, [](PortInput& in) { in.stopBits = 0; }},
        {F::Parity, 0, [](PortInput& in) { in.parity = 0; }},
        {F::DataBits, 0, [](PortInput& in) { in.dataBits = 0; }},
        {F::Timeout, 0, [](PortInput& in) { in.timeout = "0"; }},
        {F::RemotePort, 0, [](PortInput& in) { in.remotePort = "0"; }},
        {F::RemoteIp, 0, [](PortInput& in) { in.remoteIp[0] = "0"; }},
        {F::RemoteIp, 1, [](PortInput& in) { in.remoteIp[1] = "0"; }},
        {F::RemoteIp, 2, [](PortInput& in) { in.remoteIp[2] = "0"; }},
        {F::RemoteIp, 3, [](PortInput& in) { in.remoteIp[3] = "0"; }},
    };
    // A default-constructed input, with every control empty, is refused first on Regim.
    PortInput in;
    for (const auto& s : steps) {
        PortConfig group = OldPort();
        // The check is made before the step's fill, so each iteration sees exactly one more field
        // filled than the iteration before.
        EXPECT_EQ(Describe(TakePortInput(in, group)),
                  Describe(Refused(Kind::Incomplete, s.missing, s.octet)));
        EXPECT_TRUE(group == OldPort());
        // The first step chooses regim 3, the UDP client, which is why RemotePort and the four
        // remote octets appear at the end of the list of missing fields.
        s.fill(in);
    }
    PortConfig group = OldPort();
    // With all twelve steps done the input is complete and in range, so it is accepted.
    EXPECT_EQ(Describe(TakePortInput(in, group)), "accepted");
}

struct PortStoredCase {
    const char* name;
    std::function<void(PortInput&)> change; // made to ClientInput()
    // Applied to a copy of `client`, so each case lists only the fields it expects to differ from
    // the TCP client's result.
    std::function<void(PortConfig&)> want;  // made to the group ClientInput() stores
};

TEST(GroupInputPort, StoresTheGroup)
{
    // What ClientInput() stores into OldPort(): every byte replaced.
    PortConfig client;
    client.regim = 1;
    client.port = 5000;
    // The remote octets and the remote port are stored because regim 1 is a client.
    client.remote_ip_adr = {192, 168, 0, 77};
    client.remote_port = 6001;
    client.rate = 19200;
    // Stop-bits and parity indices are stored as the codes themselves, while data-bits index 0
    // becomes 7 bits.
    client.port_sett = {2, 1, 7};
    client.timeout = 40;

    // Servers keep the target's remote fields, so the expected group takes them from OldPort, the
    // group the test writes into.
    const auto keepRemote = [](PortConfig& g) {
        g.remote_ip_adr = OldPort().remote_ip_adr;
        g.remote_port = OldPort().remote_port;
    };
    const PortStoredCase cases[] = {
        {"TcpClient", [](PortInput&) {}, [](PortConfig&) {}},
        {"UdpClient", [](PortInput& in) { in.regim = 3; }, [](PortConfig& g) { g.regim = 3; }},
        {"TcpServerEmptyRemoteKept", [](PortInput& in) { in = ServerInput(0); },
         [&](PortConfig& g) {
             g.regim = 0;
             keepRemote(g);
         }},
        {"UdpServerBadRemoteKept",
         [](PortInput& in) {
             // A UDP server whose remote fields hold every kind of bad input is still accepted,
             // because those fields are skipped.
             in.regim = 2;
             in.remotePort = "70000";
             in.remoteIp = Octets("x", "", "256", "-1");
         },
         [&](PortConfig& g) {
             g.regim = 2;
             keepRemote(g);
         }},
        {"PortBounds",
         [](PortInput& in) {
             // Both ends of 0..65535, one on the local port and one on the remote port.
             in.port = "65535";
             in.remotePort = "0";
         },
         [](PortConfig& g) {
             g.port = 65535;
             g.remote_port = 0;
         }},
        {"PortZeroRemote65535",
         [](PortInput& in) {
             // "00" reads as 0, so leading zeros are accepted for ports as well.
             in.port = "00";
             in.remotePort = "65535";
         },
         [](PortConfig& g) {
             g.port = 0;
             g.remote_port = 65535;
         }},
        {"RemoteOctetBounds", [](PortInput& in) { in.remoteIp = Octets("0", "255", "007", "-0"); },
         [](PortConfig& g) {
             // "007" becomes 7 and "-0" becomes 0, as in the network rows.
             g.remote_ip_adr = {0, 255, 7, 0};
         }},
        {"Timeout255", [](PortInput& in) { in.timeout = "255"; },
         [](PortConfig& g) { g.timeout = 255; }},
        {"Timeout0", [](PortInput& in) { in.timeout = "0"; }, [](PortConfig& g) { g.timeout = 0; }},
        {"EightDataBits", [](PortInput& in) { in.dataBits = 1; },
         [](PortConfig& g) { g.port_sett[2] = 8; }},
        {"FirstRate", [](PortInput& in) { in.rate = 0; }, [](PortConfig& g) { g.rate = 300; }},
        {"DefaultRate", [](PortInput& in) { in.rate = kDefaultRateIndex; },
         [](PortConfig& g) { g.rate = 9600; }},
        {"LastRate", [](PortInput& in) { in.rate = 21; }, [](PortConfig& g) { g.rate = 230400; }},
        {"LastCodes",
         [](PortInput& in) {
             // 3 and 4 are the highest accepted stop-bits and parity indices, and each is stored
             // unchanged as its code.
             in.stopBits = 3;
             in.parity = 4;
         },
         [](PortConfig& g) {
             g.port_sett = {3, 4, 7};
         }},
        {"FirstCodes",
         [](PortInput& in) {
             in.stopBits = 0;
             in.parity = 0;
         },
         [](PortConfig& g) {
             g.port_sett = {0, 0, 7};
         }},
    };
    // Each case starts from ClientInput and the OldPort target, so the expected group must account
    // for every field.
    for (const PortStoredCase& c : cases) {
        PortInput in = ClientInput();
        c.change(in);
        PortConfig group = OldPort();
        ASSERT_EQ(Describe(TakePortInput(in, group)), "accepted") << c.name;
        PortConfig want = client;
        c.want(want);
        EXPECT_TRUE(group == want) << c.name;
    }
}

TEST(GroupInputPort, EveryRateOfTheTable)
{
    // Every index of kBaudRates is accepted and stores exactly the table's value. The casts make
    // both sides one type, whatever type the table holds.
    for (int i = 0; i < int(kBaudRates.size()); ++i) {
        PortInput in = ClientInput();
        in.rate = i;
        PortConfig group;
        ASSERT_EQ(Describe(TakePortInput(in, group)), "accepted") << i;
        EXPECT_EQ(quint32(group.rate), quint32(kBaudRates[size_t(i)])) << i;
    }
}

TEST(GroupInputPort, ControlsShowTheGroup)
{
    // Showing OldPort gives the inverse of taking input: 115200 becomes rate index 20, 8 data bits
    // become index 1, and the numbers become decimal text.
    const PortInput shown = PortInputFrom(OldPort());
    EXPECT_EQ(shown.regim, 3);
    EXPECT_EQ(shown.port, "1111");
    EXPECT_EQ(shown.remotePort, "2222");
    EXPECT_EQ(shown.remoteIp, Octets("10", "9", "8", "7"));
    EXPECT_EQ(shown.rate, 20);
    EXPECT_EQ(shown.stopBits, 3);
    EXPECT_EQ(shown.parity, 4);
    EXPECT_EQ(shown.dataBits, 1);
    EXPECT_EQ(shown.timeout, "99");

    // Codes the lists do not have show as the number after the list's items.
    const struct {
        // Each case changes a single list value and names the field whose index, and whose outside
        // text if any, must change.
        const char* name;
        std::function<void(PortConfig&)> change;
        InputField field;
        std::function<int(const PortInput&)> list;
        int index;
        QString outside;
    } cases[] = {
        {"Regim4", [](PortConfig& g) { g.regim = 4; }, InputField::Regim,
         [](const PortInput& in) { return in.regim; }, kValueOutsideList, "4"},
        {"Regim7", [](PortConfig& g) { g.regim = 7; }, InputField::Regim,
         [](const PortInput& in) { return in.regim; }, kValueOutsideList, "7"},
        {"RateNotInTable", [](PortConfig& g) { g.rate = 250000; }, InputField::Rate,
         [](const PortInput& in) { return in.rate; }, kValueOutsideList, "250000"},
        {"RateZero", [](PortConfig& g) { g.rate = 0; }, InputField::Rate,
         [](const PortInput& in) { return in.rate; }, kValueOutsideList, "0"},
        {"RateAboveInt", [](PortConfig& g) { g.rate = 0x80000000u + 9600; }, InputField::Rate,
         [](const PortInput& in) { return in.rate; }, kValueOutsideList, "2147493248"},
        {"FirstRate", [](PortConfig& g) { g.rate = 300; }, InputField::Rate,
         [](const PortInput& in) { return in.rate; }, 0, ""},
        {"StopBits4", [](PortConfig& g) { g.port_sett[0] = 4; }, InputField::StopBits,
         [](const PortInput& in) { return in.stopBits; }, kValueOutsideList, "4"},
        {"StopBits0", [](PortConfig& g) { g.port_sett[0] = 0; }, InputField::StopBits,
         [](const PortInput& in) { return in.stopBits; }, 0, ""},
        {"Parity5", [](PortConfig& g) { g.port_sett[1] = 5; }, InputField::Parity,
         [](const PortInput& in) { return in.parity; }, kValueOutsideList, "5"},
        {"DataBits7", [](PortConfig& g) { g.port_sett[2] = 7; }, InputField::DataBits,
         [](const PortInput& in) { return in.dataBits; }, 0, ""},
        {"DataBits6", [](PortConfig& g) { g.port_sett[2] = 6; }, InputField::DataBits,
         [](const PortInput& in) { return in.dataBits; }, kValueOutsideList, "6"},
        {"DataBits1", [](PortConfig& g) { g.port_sett[2] = 1; }, InputField::DataBits,
         [](const PortInput& in) { return in.dataBits; }, kValueOutsideList, "1"},
        {"DataBits0", [](PortConfig& g) { g.port_sett[2] = 0; }, InputField::DataBits,
         [](const PortInput& in) { return in.dataBits; }, kValueOutsideList, "0"},
    };
    // Each case starts from OldPort, whose values are all in the lists, so `outside` must hold
    // either nothing or just the single changed field.
    for (const auto& c : cases) {
        PortConfig g = OldPort();
        c.change(g);
        const PortInput in = PortInputFrom(g);
        EXPECT_EQ(c.list(in), c.index) << c.name;
        EXPECT_EQ(in.outside.value(c.field), c.outside) << c.name;
        EXPECT_EQ(in.outside.size(), c.outside.isEmpty() ? 0 : 1) << c.name;
    }

    PortConfig g = OldPort();
    // Values at the top of their ranges are shown verbatim as decimal text.
    g.timeout = 200;
    g.port = 65535;
    EXPECT_EQ(PortInputFrom(g).timeout, "200");
    EXPECT_EQ(PortInputFrom(g).port, "65535");
}

TEST(GroupInputPort, RoundTrip)
{
    // OldPort is itself a UDP client (regim 3), so it must come back field for field.
    PortConfig udpClient = OldPort();
    // A TCP client built from lower and upper bounds: port 0, remote 65535, the first rate, the
    // lowest codes and time-out 255.
    PortConfig tcpClient = OldPort();
    tcpClient.regim = 1;
    tcpClient.port = 0;
    tcpClient.remote_port = 65535;
    tcpClient.rate = 300;
    tcpClient.port_sett = {0, 0, 7};
    tcpClient.timeout = 255;
    for (const PortConfig& original : {udpClient, tcpClient}) {
        PortConfig back;
        // `back` starts default-constructed. An exact match therefore means TakePortInput wrote
        // every field of a client group.
        ASSERT_EQ(Describe(TakePortInput(PortInputFrom(original), back)), "accepted");
        EXPECT_TRUE(back == original) << int(original.regim);
    }

    // Regims 0 and 2 are the servers. Taking back their shown input replaces everything except the
    // target's remote address and remote port.
    for (quint8 server : {0, 2}) {
        PortConfig original = OldPort();
        original.regim = server;
        PortConfig target;
        target.remote_ip_adr = {1, 2, 3, 4};
        target.remote_port = 5;
        ASSERT_EQ(Describe(TakePortInput(PortInputFrom(original), target)), "accepted");
        PortConfig want = original;
        want.remote_ip_adr = {1, 2, 3, 4};
        want.remote_port = 5;
        EXPECT_TRUE(target == want) << "a server keeps the target's remote values";
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Values of a whole record, before it is written or kept

namespace
{

// A record whose every value the forms accept.
DeviceConfig ValidRecord()
{
    // MakeEmptyConfig is called first, and then the fields the cases start from are set: manual
    // network mode, is_port2 1 and a short name. OutOfRangeValues must find nothing in this record
    // for any use, since each case changes exactly one field.
    DeviceConfig c;
    MakeEmptyConfig(c);
    c.net.ip_prz = 0;
    c.is_port2 = 1;
    SetBoxNameBytes(c, "Stand 1");
    return c;
}

} // namespace

// One row per field that can hold a value no form accepts: the field is named with its bare
// value, for every use that sends or keeps it.
TEST(GroupInputValues, EveryFieldOutOfRangeIsNamed)
{
    using U = ValueUse;
    const struct {
        const char* name;
        std::function<void(DeviceConfig&)> change;
        QString key, label, value;
        // Any use not listed here must find nothing wrong with the value, so the table also fixes
        // which uses tolerate it.
        QList<ValueUse> refusedFor; // the uses that refuse the value; the others let it go
    } cases[] = {
        {"Name with ESC",
         [](DeviceConfig& c) { SetBoxNameBytes(c, "A\x1B[31mB"); },
         "box_name",
         "Найменування пристрою",
         "A\x1B[31mB",
         {U::File, U::EthernetWrite}},
        {"Port 2 switch 5",
         [](DeviceConfig& c) { c.is_port2 = 5; },
         "is_port2",
         "Порт 2: підключення",
         "5",
         {U::File, U::EthernetWrite}},
        {"ip_prz 7",
         [](DeviceConfig& c) { c.net.ip_prz = 7; },
         "ip_prz",
         "Режим зміни параметрів IP",
         "7",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"ip_prz not chosen",
         [](DeviceConfig& c) { c.net.ip_prz = 255; },
         "ip_prz",
         "Режим зміни параметрів IP",
         "255",
         {U::EthernetWrite}},
        {"regim 200",
         [](DeviceConfig& c) { c.ports[0].regim = 200; },
         "port1.regim",
         "Порт 1: робочий режим",
         "200",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"regim 4",
         [](DeviceConfig& c) { c.ports[1].regim = 4; },
         "port2.regim",
         "Порт 2: робочий режим",
         "4",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"rate 4294967295",
         [](DeviceConfig& c) { c.ports[0].rate = 0xFFFFFFFFu; },
         "port1.rate",
         "Порт 1: швидкість передачі",
         "4294967295",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"rate 9601",
         [](DeviceConfig& c) { c.ports[1].rate = 9601; },
         "port2.rate",
         "Порт 2: швидкість передачі",
         "9601",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"stop bits 44",
         [](DeviceConfig& c) { c.ports[0].port_sett[0] = 44; },
         "port1.port_sett[0]",
         "Порт 1: stop біти",
         "44",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"parity 5",
         [](DeviceConfig& c) { c.ports[0].port_sett[1] = 5; },
         "port1.port_sett[1]",
         "Порт 1: парність",
         "5",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"data bits 9",
         [](DeviceConfig& c) { c.ports[1].port_sett[2] = 9; },
         "port2.port_sett[2]",
         "Порт 2: біти даних",
         "9",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"timeout 1000",
         [](DeviceConfig& c) { c.ports[0].timeout = 1000; },
         "port1.timeout",
         "Порт 1: таймаут",
         "1000",
         {U::File, U::SerialWrite, U::EthernetWrite}},
        {"timeout 256",
         [](DeviceConfig& c) { c.ports[1].timeout = 256; },
         "port2.timeout",
         "Порт 2: таймаут",
         "256",
         {U::File, U::SerialWrite, U::EthernetWrite}},
    };
    // Every case is tried against all three uses; SCOPED_TRACE adds the case name to any failure
    // inside.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig cfg = ValidRecord();
        c.change(cfg);
        for (ValueUse use : {U::File, U::SerialWrite, U::EthernetWrite}) {
            const QList<ValueRefusal> refused = OutOfRangeValues(cfg, use);
            // A use that tolerates the value must report no refusals at all, not merely no refusal
            // for this key.
            if (!c.refusedFor.contains(use)) {
                EXPECT_TRUE(refused.isEmpty()) << int(use);
                continue;
            }
            // Exactly one refusal, because a single field was changed from a record in which all
            // values are valid.
            ASSERT_EQ(refused.size(), 1) << int(use);
            EXPECT_EQ(refused[0].key, c.key);
            EXPECT_EQ(refused[0].label, c.label);
            // The value is the bare stored value in decimal or as raw text, without the label or
            // key around it.
            EXPECT_EQ(refused[0].value, c.value);
        }
    }
}

// The bounds themselves are in range, every field of a group is named in table order, and a
// scope looks at its own group only.
TEST(GroupInputValues, BoundsOrderAndScope)
{
    for (ValueUse use : {ValueUse::File, ValueUse::SerialWrite, ValueUse::EthernetWrite}) {
        DeviceConfig edge = ValidRecord();
        // Port 1 holds the upper bound of every range field and port 2 the lower bound, in
        // aggregate order: regim, port, remote address, remote port, rate, stop/parity/data codes,
        // time-out.
        edge.ports[0] = {3, 65535, {255, 255, 255, 255}, 65535, 230400, {3, 4, 8}, 255};
        edge.ports[1] = {0, 0, {0, 0, 0, 0}, 0, 300, {0, 0, 7}, 0};
        edge.net.ip_prz = 1;
        // A twenty-byte name of 0xFF bytes is accepted for every use, so high bytes alone do not
        // make a name out of range.
        SetBoxNameBytes(edge, QByteArray(20, '\xFF'));
        EXPECT_TRUE(OutOfRangeValues(edge, use).isEmpty()) << int(use);
    }

    DeviceConfig bad = ValidRecord();
    bad.net.ip_prz = 2;
    for (PortConfig& p : bad.ports)
        p = {4, 0, {}, 0, 0, {4, 5, 6}, 256};
    QStringList keys;
    for (const ValueRefusal& r : OutOfRangeValues(bad, ValueUse::SerialWrite))
        keys << r.key;
    // The expected order is ip_prz, then port 1's six fields in table order, then port 2's:
    // thirteen keys in total.
    QStringList want = {"ip_prz"};
    for (const char* port : {"port1.", "port2."}) {
        for (const char* field :
             {"regim", "rate", "port_sett[0]", "port_sett[1]", "port_sett[2]", "timeout"})
            want << QString::fromLatin1(port) + QString::fromLatin1(field);
    }
    EXPECT_EQ(keys, want);

    // The same bad record, filtered by scope. Each scope must return only its own group's keys, in
    // the same order as the full list.
    const auto keysIn = [&bad](FieldScope scope) {
        QStringList out;
        for (const ValueRefusal& r : OutOfRangeValues(bad, ValueUse::SerialWrite, scope))
            out << r.key;
        return out;
    };
    EXPECT_EQ(keysIn(FieldScope::Network), QStringList({"ip_prz"}));
    // mid(1, 6) and mid(7, 6) are port 1's and port 2's six keys in the full list.
    EXPECT_EQ(keysIn(FieldScope::Port1), want.mid(1, 6));
    EXPECT_EQ(keysIn(FieldScope::Port2), want.mid(7, 6));
}

// Lists at kValueOutsideList keep the group's own values, which a file may then hold; a mode
// outside the list keeps the whole network group.
TEST(GroupInputValues, ValuesOutsideTheListsAreKeptAsTheyAre)
{
    PortConfig group = OldPort();
    // Regim 7, rate 250000 and codes {4, 5, 6} all lie outside their lists, so PortInputFrom sets
    // each of those lists to kValueOutsideList.
    group.regim = 7;
    group.rate = 250000;
    group.port_sett = {4, 5, 6};
    // The target is the group shown, as on the forms: its values outside the lists stay,
    // the fields typed into are taken.
    PortInput in = PortInputFrom(group);
    // Only the typed fields change. Lists at kValueOutsideList leave the target's stored values as
    // they are.
    in.port = "2";
    in.timeout = "3";
    PortConfig target = group;
    ASSERT_EQ(Describe(TakePortInput(in, target)), "accepted");
    PortConfig want = group;
    want.port = 2;
    want.timeout = 3;
    // The target keeps regim 7 and the other unlisted values, so they can still reach a file
    // (OutOfRangeValues refuses regim 7 for the file use).
    EXPECT_TRUE(target == want);

    NetConfig net = OldNet();
    // ip_prz 9 is shown as a mode outside the list. TakeNetInput accepts the input without reading
    // the octet rows, which here are garbage, and leaves the whole network group, code 9 included,
    // unchanged.
    net.ip_prz = 9;
    NetConfig netTarget = net;
    NetInput netIn = NetInputFrom(net);
    netIn.ip = Octets("", "x", "300", "");
    ASSERT_EQ(Describe(TakeNetInput(netIn, netTarget)), "accepted");
    EXPECT_TRUE(netTarget == net);
}
