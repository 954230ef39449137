#include "link/conffun.h"

#include "config/group_input.h"
#include "config/operator.h"
#include "link/serial_exchange.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{

// Tells the operator which command of an operation goes out next ("Читання порту 1: команда 4
// з 7"). An operation run inside another one (a group of the whole device) counts its commands
// as steps of the outer one.
class Progress
{
public:
    Progress(const QString& text, int total) : outer_(active_ != nullptr)
    {
        if (outer_)
            return;
        text_ = text;
        total_ = total;
        active_ = this;
    }
    ~Progress()
    {
        if (!outer_)
            active_ = nullptr;
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The next command of the operation running now, if any, goes out.
    static void step()
    {
        if (active_)
            CurrentOperator().progress(active_->text_, ++active_->step_, active_->total_);
    }

private:
    static inline Progress* active_ = nullptr;
    bool outer_;
    QString text_;
    int total_ = 0;
    int step_ = 0;
};

// Sends a command whose data is the bytes of a field, little-endian for integers. The field
// comes as a copy: in the packed record an integer may lie at any address, where no
// reference to it may be bound.
template <typename T> bool exec(LinkContext& ctx, quint8 code, T field)
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 4);
    quint8 data[sizeof(T)];
    std::memcpy(data, &field, sizeof(T));
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    if constexpr (std::is_integral_v<T>)
        std::reverse(data, data + sizeof(T));
#endif
    Progress::step();
    return ExecCommand(ctx, code, data, int(sizeof(T)));
}

bool exec(LinkContext& ctx, quint8 code)
{
    Progress::step();
    return ExecCommand(ctx, code, nullptr, 0);
}

// Sends a read command and copies the first n reply bytes into the field. The field must be
// suitably aligned: an integer of the packed record is read into a copy (ReadPortConfig).
template <typename T> bool read(LinkContext& ctx, quint8 code, T& field, int n = int(sizeof(T)))
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (!exec(ctx, code))
        return false;
    quint8 bytes[sizeof(T)] = {};
    std::memcpy(bytes, &field, sizeof(T));
    std::memcpy(bytes, ctx.receiveBuffer.data(), size_t(n));
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    if constexpr (std::is_integral_v<T>)
        std::reverse(bytes, bytes + sizeof(T));
#endif
    std::memcpy(&field, bytes, sizeof(T));
    return true;
}

constexpr int kNetReadCommands = 3;  // address, mask, gateway
constexpr int kPortReadCommands = 7; // mode, port, remote address and port, rate, format, time-out

bool validPort(int port)
{
    return port == 1 || port == 2;
}

// The commands of one write. Each send says whether that command was acknowledged, for the
// stop rules; the first one that was not is kept, because the rules go on past some
// failures and the operation must still report the write as failed, naming that command.
// Once the operator has stopped a command nothing more is sent, and ctx.stopNote says what
// the device keeps. A dry sequence sends nothing: it takes every command as acknowledged and
// counts them, the length of a write that goes well.
class Sequence
{
public:
    explicit Sequence(LinkContext& ctx, bool dry = false) : ctx_(ctx), dry_(dry) {}

    template <typename T> bool send(quint8 code, T field)
    {
        if (dry_ || stopped_)
            return skip();
        return note(code, exec(ctx_, code, field));
    }
    bool send(quint8 code)
    {
        if (dry_ || stopped_)
            return skip();
        return note(code, exec(ctx_, code));
    }

    // Commands a dry sequence has counted.
    int count() const { return count_; }

    // True while every command sent so far was acknowledged.
    bool ok() const { return !first_.failed; }

    // The operation's result; hands the first failure to *failure when given.
    bool finish(CommandFailure* failure) const
    {
        if (failure)
            *failure = first_;
        return ok();
    }

private:
    bool skip()
    {
        ++count_;
        return !stopped_;
    }

    bool note(quint8 code, bool acknowledged)
    {
        if (code == Cmd::Save && acknowledged)
            saved_ = true;
        if (!acknowledged && ctx_.resultCode == LinkResult::Stopped) {
            stopped_ = true;
            ctx_.stopNote = stopNote(code);
        }
        if (!acknowledged && !first_.failed) {
            first_.failed = true;
            first_.code = code;
            first_.result = ctx_.resultCode;
            first_.text = ResultText(ctx_);
        }
        return acknowledged;
    }

    // What the device keeps of a write stopped at the command code.
    QString stopNote(quint8 code) const
    {
        if (code == Cmd::Save)
            return QCoreApplication::translate(
                "ConfFun", "Невідомо, чи пристрій зберіг нові параметри: прочитайте їх");
        if (code == Cmd::Restart && saved_)
            return QCoreApplication::translate(
                "ConfFun", "Нові параметри збережено; вони діятимуть після перезапуску пристрою");
        if (saved_)
            return QCoreApplication::translate(
                "ConfFun", "Пристрій зберіг лише частину нових параметрів: прочитайте їх");
        return QCoreApplication::translate(
            "ConfFun",
            "Нові параметри не збережено: після перезапуску пристрій працюватиме з попередніми");
    }

    LinkContext& ctx_;
    bool dry_;
    bool stopped_ = false;
    bool saved_ = false; // a save to EEPROM was acknowledged
    int count_ = 0;
    CommandFailure first_;
};

// Runs a write, its commands given by plan (a function of a Sequence), with the wait cursor
// and its progress as text; returns whether every command was acknowledged.
template <typename Plan>
bool runWrite(LinkContext& ctx, const QString& text, Plan plan, CommandFailure* failure)
{
    BusyScope busy;
    ctx.stopNote.clear();
    Sequence dry(ctx, true);
    plan(dry);
    const Progress progress(text, dry.count());
    Sequence s(ctx);
    plan(s);
    return s.finish(failure);
}

void commit(Sequence& s, CommitWhich which)
{
    const quint32 packetLength = 1024;
    // Every command is sent whatever became of the ones before: each failure has shown its
    // own question, and the sequence goes on.
    if (which == CommitWhich::Port1) {
        s.send(Cmd::RandomPort1, quint8(0));
        s.send(Cmd::DisconnectOnCable1, quint8(1));
        s.send(Cmd::ClearOnConnect1, quint8(1));
        s.send(Cmd::PacketLength1, packetLength);
    } else if (which == CommitWhich::Port2) {
        s.send(Cmd::RandomPort2, quint8(0));
        s.send(Cmd::ClearOnConnect2, quint8(1));
        s.send(Cmd::PacketLength2, packetLength);
    }
    s.send(Cmd::Save);
    s.send(Cmd::Restart);
}

void writeNet(Sequence& s, const NetConfig& net)
{
    if (net.ip_prz == 0) {
        if (!s.send(Cmd::WriteIp, net.ip_adr))
            return;
        if (s.send(Cmd::WriteMask, net.net_mask))
            s.send(Cmd::WriteGateway, net.gateway);
    }
    // 255 means the mode was never chosen: sending it would switch the device's address
    // assignment blindly, so the mode is left as the device has it.
    if (net.ip_prz != 255)
        s.send(Cmd::WriteIpMode, net.ip_prz);
    commit(s, CommitWhich::None);
}

// port is 1 or 2.
void writePort(Sequence& s, int port, const PortConfig& group)
{
    const Cmd::PortCodes& c = Cmd::WritePort[size_t(port - 1)];
    const bool client = IsClientMode(group.regim);
    bool ok = s.send(c.regim, group.regim) && s.send(c.port, group.port);
    if (ok && client)
        ok = s.send(c.remoteIp, group.remote_ip_adr) && s.send(c.remotePort, group.remote_port);
    ok = ok && s.send(c.rate, group.rate) && s.send(c.sett, group.port_sett);
    if (!ok)
        return;
    ok = s.send(c.timeout, group.timeout);
    if (port == 2)
        s.send(Cmd::Port2On, quint8(1)); // port 2 switched on, whatever became of the time-out
    if (ok)
        commit(s, port == 1 ? CommitWhich::Port1 : CommitWhich::Port2);
}

// Whether a serial write of written sends the field and the link can read it back.
bool serialWriteSends(const ConfigField& field, const DeviceConfig& written)
{
    if (!SerialLinkReads(field))
        return false;
    if (field.group == FieldGroup::Network)
        return written.net.ip_prz == 0;
    if (field.item == FieldItem::RemoteAddress || field.item == FieldItem::RemotePort)
        return IsClientMode(written.ports[size_t(PortOfField(field) - 1)].regim);
    return true;
}

// A write refused before anything was sent (a value no form would accept; the operator has
// been told which): nothing failed, and the write did not happen.
bool refused(CommandFailure* failure)
{
    if (failure)
        *failure = CommandFailure();
    return false;
}

WriteCheck compareSent(const DeviceConfig& written, const DeviceConfig& read, FieldScope scope)
{
    return CompareWritten(written, read, scope, [&written](const ConfigField& field) {
        return serialWriteSends(field, written);
    });
}

} // namespace

bool ReadNetConfig(LinkContext& ctx, NetConfig& net)
{
    BusyScope busy;
    const Progress progress(QCoreApplication::translate("ConfFun", "Читання мережевих параметрів"),
                            kNetReadCommands);
    net.ip_prz = 255;
    return read(ctx, Cmd::ReadIp, net.ip_adr) && read(ctx, Cmd::ReadMask, net.net_mask) &&
           read(ctx, Cmd::ReadGateway, net.gateway);
}

bool WriteNetConfig(LinkContext& ctx, const NetConfig& net, CommandFailure* failure)
{
    if (RefuseOutOfRange(net, ValueUse::SerialWrite))
        return refused(failure);
    return runWrite(
        ctx, QCoreApplication::translate("ConfFun", "Запис мережевих параметрів"),
        [&net](Sequence& s) { writeNet(s, net); }, failure);
}

bool ReadPortConfig(LinkContext& ctx, int port, PortConfig& group)
{
    if (!validPort(port))
        return false;
    BusyScope busy;
    const Progress progress(QCoreApplication::translate("ConfFun", "Читання порту %1").arg(port),
                            kPortReadCommands);
    const Cmd::PortCodes& c = Cmd::ReadPort[size_t(port - 1)];
    // The integers of the packed group are read into aligned copies and stored back; a field
    // that is not read keeps what the caller put there.
    quint16 localPort = group.port;
    quint16 remotePort = group.remote_port;
    quint32 rate = group.rate;
    quint32 timeout = group.timeout;
    const bool ok = read(ctx, c.regim, group.regim) && read(ctx, c.port, localPort) &&
                    read(ctx, c.remoteIp, group.remote_ip_adr) &&
                    read(ctx, c.remotePort, remotePort) && read(ctx, c.rate, rate) &&
                    read(ctx, c.sett, group.port_sett) && read(ctx, c.timeout, timeout, 1);
    group.port = localPort;
    group.remote_port = remotePort;
    group.rate = rate;
    group.timeout = timeout;
    return ok;
}

bool WritePortConfig(LinkContext& ctx, int port, const PortConfig& group, CommandFailure* failure)
{
    if (!validPort(port)) {
        if (failure)
            *failure = CommandFailure(); // nothing was sent, so nothing failed
        return false;
    }
    if (RefuseOutOfRange(port, group, ValueUse::SerialWrite))
        return refused(failure);
    return runWrite(
        ctx, QCoreApplication::translate("ConfFun", "Запис порту %1").arg(port),
        [port, &group](Sequence& s) { writePort(s, port, group); }, failure);
}

bool ReadDeviceConfig(LinkContext& ctx, DeviceConfig& cfg)
{
    cfg = DeviceConfig{};
    cfg.box_vers = kSupportedVersion;
    // One wait cursor and one count over the three groups.
    BusyScope busy;
    const Progress progress(QCoreApplication::translate("ConfFun", "Читання конфігурації"),
                            kNetReadCommands + 2 * kPortReadCommands);
    return ReadNetConfig(ctx, cfg.net) && ReadPortConfig(ctx, 1, cfg.ports[0]) &&
           ReadPortConfig(ctx, 2, cfg.ports[1]);
}

bool WriteDeviceConfig(LinkContext& ctx, const DeviceConfig& cfg, CommandFailure* failure)
{
    if (RefuseOutOfRange(cfg, ValueUse::SerialWrite))
        return refused(failure);
    return runWrite(
        ctx, QCoreApplication::translate("ConfFun", "Запис конфігурації"),
        [&cfg](Sequence& s) {
            writeNet(s, cfg.net);
            if (s.ok())
                writePort(s, 1, cfg.ports[0]);
            if (s.ok())
                writePort(s, 2, cfg.ports[1]);
        },
        failure);
}

bool CommitConfig(LinkContext& ctx, CommitWhich which, CommandFailure* failure)
{
    return runWrite(
        ctx, QCoreApplication::translate("ConfFun", "Збереження параметрів"),
        [which](Sequence& s) { commit(s, which); }, failure);
}

bool SerialLinkReads(const ConfigField& field)
{
    return field.group != FieldGroup::Device && field.item != FieldItem::IpMode;
}

WriteCheck ReadBackNetConfig(LinkContext& ctx, const NetConfig& written)
{
    DeviceConfig sent;
    DeviceConfig read;
    sent.net = written;
    if (!ReadNetConfig(ctx, read.net))
        return ReadBackFailure(ctx);
    return compareSent(sent, read, FieldScope::Network);
}

WriteCheck ReadBackPortConfig(LinkContext& ctx, int port, const PortConfig& written)
{
    if (!validPort(port))
        return {};
    const size_t i = size_t(port - 1);
    DeviceConfig sent;
    DeviceConfig read;
    sent.ports[i] = written;
    if (!ReadPortConfig(ctx, port, read.ports[i]))
        return ReadBackFailure(ctx);
    return compareSent(sent, read, PortScope(port));
}

WriteCheck ReadBackDeviceConfig(LinkContext& ctx, const DeviceConfig& written)
{
    DeviceConfig read;
    if (!ReadDeviceConfig(ctx, read))
        return ReadBackFailure(ctx);
    return compareSent(written, read, FieldScope::All);
}
