#pragma once
// The search itself: the two connection commands go out as broadcasts to the planned
// targets, every device that answers is asked for its configuration by a read addressed to
// its MAC (a broadcast too, so a device configured for another subnet still answers), and
// each device is listed once, by MAC. The search runs on the event loop, so the caller's
// windows stay responsive; it ends when its window of time is over, or when stopped.

#include "config/devconfig.h"
#include "link/qelbox.h"
#include "link/search_plan.h"
#include "link/search_report.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class QUdpSocket;

// A device that answered.
struct FoundDevice {
    std::array<quint8, 6> mac{};
    QHostAddress address; // where its replies came from
    QString interfaceName;
    int version = -1;        // from the reply to the first connection command; -1 not seen
    bool haveConfig = false; // the read was answered; record holds its configuration
    DeviceConfig record;     // Mac_addres set; box_vers as the conversion sets it
    int replies = 0;         // datagrams taken from it (duplicates included)

    QString name() const; // the device name, or empty before its configuration came
    bool supported() const { return IsServedVersion(version); }
    IpAddress ipv4() const; // address as the records hold one
};

class DeviceSearch : public QObject
{
    Q_OBJECT
public:
    explicit DeviceSearch(QObject* parent = nullptr);
    ~DeviceSearch() override;

    // Starts a search; a search already running is stopped first. False when nothing could
    // be sent (the reply port is taken, or no interface is left): finished() is then
    // emitted before start returns, and report() says why.
    bool start(const SearchOptions& options);
    // Ends the search now; finished() follows. Nothing happens when none runs.
    void stop();
    bool running() const { return running_; }

    const std::vector<FoundDevice>& devices() const { return devices_; }
    const SearchReport& report() const { return report_; }
    int elapsedMs() const;

    // What the search tried and what came back, a line each (ExplainSearch).
    QStringList explanation() const;

    // Takes one datagram as though it had arrived from `from` on the reply port: it counts in
    // report().repliesReceived and is taken or ignored as a received one is. A search that is
    // not running sends no read for a new device, so its configuration reply is then ignored.
    // Datagrams of any size are accepted. Used by the tests and the fuzz target.
    void feedReply(const QByteArray& datagram, const QHostAddress& from);

signals:
    void deviceFound(int index);   // a new device, by MAC
    void deviceChanged(int index); // its version or configuration came
    void progress(int elapsedMs, int windowMs);
    void finished();

private:
    void readReplies();
    void readNext(); // asks the next device in the queue for its configuration
    // Hands a datagram to the one of the three below for its kind of reply (EthReply), or
    // ignores it.
    void take(const QByteArray& datagram, const QHostAddress& from, int interfaceIndex);
    void takeFirstConnect(const ConfigBlock& reply, const QHostAddress& from);
    void takeSecondConnect(const ConfigBlock& reply, const QHostAddress& from, int interfaceIndex);
    void takeConfig(const ConfigBlock& reply, const QHostAddress& from);
    void ignore(const QHostAddress& from, int size, const QString& reason);
    FoundDevice* deviceAt(const QHostAddress& from, int* index);
    void sendToAll(const ConfigBlock& request);
    void send(const ConfigBlock& request, int targetIndex);
    QString interfaceOf(const QHostAddress& from, int interfaceIndex) const;
    void finish();

    SearchOptions options_;
    SearchReport report_;
    std::vector<FoundDevice> devices_;
    std::unique_ptr<QUdpSocket> receive_;
    std::vector<std::unique_ptr<QUdpSocket>> send_; // one per target
    QList<std::pair<QHostAddress, int>> versions_;  // first replies not yet matched to a MAC
    QElapsedTimer clock_;
    QList<int> readQueue_; // devices whose configuration is still to be asked for
    int reading_ = -1;     // the device whose configuration is asked for now
    QTimer readTimer_;
    QTimer window_;
    QTimer tick_;
    bool running_ = false;
};
