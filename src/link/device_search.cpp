#include "link/device_search.h"

#include "link/ethr_conffun.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#endif

namespace
{

constexpr int kTickMs = 100;     // how often progress is told
constexpr int kReadWaitMs = 250; // for the configuration of one device before the next

// The limited broadcast leaves through the card it is meant for only when the socket is
// bound to that card; the address alone does not decide the route. Binding to a device may
// need privileges: without them the request still goes out by the routing table.
// Returns why binding failed, or an empty text.
QString bindToInterface(QUdpSocket& socket, const QString& name)
{
#ifdef Q_OS_LINUX
    const QByteArray device = name.toLocal8Bit();
    if (::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_BINDTODEVICE,
                     device.constData(), socklen_t(device.size())) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#else
    Q_UNUSED(socket);
    Q_UNUSED(name);
#endif
    return QString();
}

QString requestName(const ConfigBlock& request)
{
    switch (KindOfReply(request)) {
    case EthReply::FirstConnect:
        return QCoreApplication::translate("DeviceSearch",
                                           "перша команда з'єднання (CH9121_CFG_FLAG 0x04)");
    case EthReply::SecondConnect:
        return QCoreApplication::translate("DeviceSearch",
                                           "друга команда з'єднання (NET_MODULE_COMM 0x04)");
    case EthReply::Config:
        return QCoreApplication::translate("DeviceSearch",
                                           "читання конфігурації (CH9121_CFG_FLAG 0x02)");
    case EthReply::Unknown:
        break;
    }
    return QCoreApplication::translate("DeviceSearch", "запит");
}

bool sameAddress(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

} // namespace

IpAddress FoundDevice::ipv4() const
{
    const quint32 v = address.toIPv4Address();
    return {quint8(v >> 24), quint8(v >> 16), quint8(v >> 8), quint8(v)};
}

QString FoundDevice::name() const
{
    return haveConfig ? BoxName(record) : QString();
}

DeviceSearch::DeviceSearch(QObject* parent) : QObject(parent)
{
    window_.setSingleShot(true);
    connect(&window_, &QTimer::timeout, this, &DeviceSearch::finish);
    readTimer_.setSingleShot(true);
    connect(&readTimer_, &QTimer::timeout, this, &DeviceSearch::readNext);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this,
            [this] { emit progress(elapsedMs(), options_.windowMs); });
}

DeviceSearch::~DeviceSearch() = default;

int DeviceSearch::elapsedMs() const
{
    if (!clock_.isValid())
        return 0;
    return int(std::min<qint64>(clock_.elapsed(), options_.windowMs));
}

bool DeviceSearch::start(const SearchOptions& options)
{
    if (running_)
        stop();
    options_ = options;
    options_.windowMs = std::max(options_.windowMs, 1);
    report_ = SearchReport();
    devices_.clear();
    versions_.clear();
    readQueue_.clear();
    reading_ = -1;
    send_.clear();
    clock_.start();

    report_.targets = options_.targets.isEmpty()
                          ? PlanSearch(SystemInterfaces(), options_.interfaces, &report_.skipped)
                          : options_.targets;
    running_ = true;
    if (report_.targets.isEmpty()) {
        finish();
        return false;
    }
    receive_ = std::make_unique<QUdpSocket>();
    if (!receive_->bind(QHostAddress::AnyIPv4, options_.replyPort)) {
        report_.bindError = QCoreApplication::translate("DeviceSearch", "UDP-порт %1: %2")
                                .arg(options_.replyPort)
                                .arg(receive_->errorString());
        finish();
        return false;
    }
    connect(receive_.get(), &QUdpSocket::readyRead, this, &DeviceSearch::readReplies);

    for (const SearchTarget& t : report_.targets) {
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(t.source, 0)) {
            report_.sendFailures.append(
                QCoreApplication::translate("DeviceSearch", "%1, адреса %2: %3")
                    .arg(t.interfaceName, t.source.toString(), socket->errorString()));
            socket.reset();
        } else if (t.bindToInterface) {
            const QString why = bindToInterface(*socket, t.interfaceName);
            if (!why.isEmpty())
                report_.notes.append(QCoreApplication::translate(
                                         "DeviceSearch", "%1: %2 без прив'язки до інтерфейсу (%3), "
                                                         "запит може вийти через інший")
                                         .arg(t.interfaceName, t.target.toString(), why));
        }
        send_.push_back(std::move(socket));
    }
    sendToAll(FirstConnectRequest());
    sendToAll(SecondConnectRequest());
    window_.start(options_.windowMs);
    tick_.start();
    emit progress(0, options_.windowMs);
    return true;
}

void DeviceSearch::stop()
{
    if (running_)
        finish();
}

void DeviceSearch::finish()
{
    if (!running_)
        return;
    if (receive_ && receive_->state() == QAbstractSocket::BoundState)
        readReplies(); // what arrived up to now still counts
    running_ = false;
    window_.stop();
    tick_.stop();
    readTimer_.stop();
    readQueue_.clear();
    reading_ = -1;
    // The sockets go once control is back in the event loop: a search may end from inside
    // the receive socket's own signal (a device found, and the caller stops).
    // As children they also go with the search, should it end before the event loop runs.
    const auto dispose = [this](std::unique_ptr<QUdpSocket>& socket) {
        if (!socket)
            return;
        socket->close();
        QUdpSocket* s = socket.release();
        s->setParent(this);
        s->deleteLater();
    };
    dispose(receive_);
    for (auto& socket : send_)
        dispose(socket);
    send_.clear();
    emit progress(elapsedMs(), options_.windowMs);
    emit finished();
}

void DeviceSearch::sendToAll(const ConfigBlock& request)
{
    for (int i = 0; i < int(send_.size()); ++i)
        send(request, i);
}

void DeviceSearch::send(const ConfigBlock& request, int targetIndex)
{
    if (targetIndex < 0 || targetIndex >= int(send_.size()) || !send_[size_t(targetIndex)])
        return;
    QUdpSocket& socket = *send_[size_t(targetIndex)];
    const SearchTarget& t = report_.targets[targetIndex];
    const qint64 sent = socket.writeDatagram(reinterpret_cast<const char*>(request.data()),
                                             kDatagramSize, t.target, options_.devicePort);
    if (sent == kDatagramSize) {
        ++report_.requestsSent;
        return;
    }
    report_.sendFailures.append(QCoreApplication::translate("DeviceSearch", "%1 на %2 з %3: %4")
                                    .arg(requestName(request), t.target.toString(),
                                         t.source.toString(), socket.errorString()));
}

void DeviceSearch::readNext()
{
    readTimer_.stop();
    reading_ = -1;
    if (readQueue_.isEmpty() || !running_)
        return;
    reading_ = readQueue_.takeFirst();
    const FoundDevice& d = devices_[size_t(reading_)];
    // A broadcast addressed to its MAC on every target of its interface: a device configured
    // for another subnet answers that too.
    const ConfigBlock read = ReadConfigRequest(d.mac);
    for (int t = 0; t < report_.targets.size(); ++t) {
        if (report_.targets[t].interfaceName == d.interfaceName)
            send(read, t);
    }
    readTimer_.start(kReadWaitMs);
}

void DeviceSearch::readReplies()
{
    while (receive_ && receive_->hasPendingDatagrams()) {
        const QNetworkDatagram d = receive_->receiveDatagram(kLinkBufferSize);
        if (!d.isValid())
            break;
        ++report_.repliesReceived;
        take(d.data(), d.senderAddress(), d.interfaceIndex());
    }
}

void DeviceSearch::feedReply(const QByteArray& datagram, const QHostAddress& from)
{
    ++report_.repliesReceived;
    take(datagram, from, 0);
}

FoundDevice* DeviceSearch::deviceAt(const QHostAddress& from, int* index)
{
    for (int i = 0; i < int(devices_.size()); ++i) {
        if (sameAddress(devices_[size_t(i)].address, from)) {
            *index = i;
            return &devices_[size_t(i)];
        }
    }
    return nullptr;
}

QString DeviceSearch::interfaceOf(const QHostAddress& from, int interfaceIndex) const
{
    if (interfaceIndex > 0) {
        const QString name = QNetworkInterface::interfaceNameFromIndex(interfaceIndex);
        if (!name.isEmpty())
            return name;
    }
    // Without the system's word, the interface whose subnet holds the sender, else the first
    // one the search went out on.
    for (const SearchTarget& t : report_.targets) {
        const quint32 mask = t.netmask.toIPv4Address();
        if (t.netmask.protocol() == QAbstractSocket::IPv4Protocol &&
            (from.toIPv4Address() & mask) == (t.source.toIPv4Address() & mask))
            return t.interfaceName;
    }
    return report_.targets.isEmpty() ? QString() : report_.targets.first().interfaceName;
}

void DeviceSearch::ignore(const QHostAddress& from, int size, const QString& reason)
{
    report_.ignored.append({from, size, reason});
}

void DeviceSearch::take(const QByteArray& datagram, const QHostAddress& from, int interfaceIndex)
{
    if (datagram.size() != kDatagramSize) {
        ignore(
            from, int(datagram.size()),
            QCoreApplication::translate("DeviceSearch", "неправильна довжина: %1 байт замість %2")
                .arg(datagram.size())
                .arg(kDatagramSize));
        return;
    }
    ConfigBlock reply{};
    std::copy_n(reinterpret_cast<const quint8*>(datagram.constData()), kDatagramSize,
                reply.begin());
    switch (KindOfReply(reply)) {
    case EthReply::FirstConnect:
        takeFirstConnect(reply, from);
        return;
    case EthReply::SecondConnect:
        takeSecondConnect(reply, from, interfaceIndex);
        return;
    case EthReply::Config:
        takeConfig(reply, from);
        return;
    case EthReply::Unknown:
        break;
    }
    ignore(from, kDatagramSize, QCoreApplication::translate("DeviceSearch", "невідома сигнатура"));
}

// The version of the device at from: kept with the device when it is listed already, else
// until its MAC comes.
void DeviceSearch::takeFirstConnect(const ConfigBlock& reply, const QHostAddress& from)
{
    const int version = VersionOfReply(reply);
    int index = -1;
    if (FoundDevice* d = deviceAt(from, &index)) {
        ++d->replies;
        if (d->version == version) {
            ++report_.duplicates;
            return;
        }
        d->version = version;
        emit deviceChanged(index);
        return;
    }
    for (const auto& v : versions_) {
        if (sameAddress(v.first, from) && v.second == version) {
            ++report_.duplicates;
            return;
        }
    }
    versions_.append({from, version});
}

// The MAC of a device: a new MAC lists the device, with the version its address sent, and
// queues the read of its configuration.
void DeviceSearch::takeSecondConnect(const ConfigBlock& reply, const QHostAddress& from,
                                     int interfaceIndex)
{
    const std::array<quint8, 6> mac = MacOfReply(reply);
    for (FoundDevice& known : devices_) {
        if (known.mac == mac) {
            ++known.replies;
            ++report_.duplicates;
            return;
        }
    }
    FoundDevice d;
    d.mac = mac;
    d.address = from;
    d.interfaceName = interfaceOf(from, interfaceIndex);
    d.replies = 1;
    for (int i = 0; i < versions_.size(); ++i) {
        if (sameAddress(versions_[i].first, from)) {
            d.version = versions_[i].second;
            versions_.removeAt(i);
            break;
        }
    }
    // Boxes that share an address (fresh from the factory) send the same first reply, which
    // is taken once: the version the address sent is theirs too.
    for (const FoundDevice& known : devices_) {
        if (d.version < 0 && sameAddress(known.address, from))
            d.version = known.version;
    }
    devices_.push_back(d);
    readQueue_.append(int(devices_.size()) - 1);
    emit deviceFound(int(devices_.size()) - 1);
    if (reading_ < 0)
        readNext();
}

// The block does not name its device: it is the answer to the one read outstanding, from the
// address that device answered from. Devices that share an address (new ones still at their
// factory address) are read one after the other for this.
void DeviceSearch::takeConfig(const ConfigBlock& reply, const QHostAddress& from)
{
    if (reading_ < 0 || !sameAddress(devices_[size_t(reading_)].address, from)) {
        int index = -1;
        if (deviceAt(from, &index) && devices_[size_t(index)].haveConfig) {
            ++devices_[size_t(index)].replies;
            ++report_.duplicates;
            return;
        }
        ignore(from, kDatagramSize,
               QCoreApplication::translate("DeviceSearch", "конфігурація, якої не запитували"));
        return;
    }
    const int index = reading_;
    FoundDevice& d = devices_[size_t(index)];
    ++d.replies;
    BlockToRecord(reply, d.record);
    d.record.Mac_addres = d.mac;
    d.haveConfig = true;
    emit deviceChanged(index);
    readNext();
}

QStringList DeviceSearch::explanation() const
{
    QList<QHostAddress> withoutMac;
    for (const auto& v : versions_)
        withoutMac << v.first;
    return ExplainSearch(report_, options_, int(devices_.size()), withoutMac);
}
