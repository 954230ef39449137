/*
 * Maps COM numbers to device paths, tells whether a port is there, and opens it with checked line
 * settings. OpenComPort resolves the path through ComPortDevice, rejects settings that ComLineFor
 * refuses and negative queue sizes before touching the device, then opens it. When the open fails
 * for lack of permission, access(2) and stat(2) tell a busy port from a denied one and fill
 * ComOpenError, whose text() turns that into advice. After the open, the line settings are applied
 * as one chain, then the read buffer and the modem lines are set. ComPortLost and ClearComError
 * act on a port that is already open.
 */
#include "link/comportfunctions.h"

#include "config/profile.h"
#include "config/program.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// The group that owns the device into error (nothing when it cannot be told), and whether
// the group may read and write it.
void setOwningGroup(const QString& device, ComOpenError& error)
{
#ifdef Q_OS_UNIX
    // If stat fails, group stays empty, so text() gives the administrator advice rather than a
    // group to join.
    struct stat st {
    };
    if (::stat(QFile::encodeName(device).constData(), &st) != 0)
        return;
    const group* g = ::getgrgid(st.st_gid);
    // A gid unknown to the group database is shown as its number.
    error.group = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
    // The group must have both read and write bits; a read-only group counts as unable to use the
    // device.
    error.groupReadWrite = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
#else
    Q_UNUSED(device);
    Q_UNUSED(error);
#endif
}

// Whether this user may read and write the device at all.
bool accessible(const QString& device)
{
#ifdef Q_OS_UNIX
    // access() checks with the real user and group ids of the process.
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(device);
    return true;
#endif
}

void fail(ComOpenError* error, const QString& device, const QString& reason,
          QSerialPort::SerialPortError code)
{
    if (!error)
        return;
    *error = ComOpenError();
    error->device = device;
    error->reason = reason;
    error->error = code;
}

// Modem lines: a port without them refuses the request, which is not an error.
void setModemLine(QSerialPort& port, bool dtr, bool on)
{
    if (dtr)
        port.setDataTerminalReady(on);
    else
        port.setRequestToSend(on);
    // Clears any error that a refused line request left on the port, so later error checks do not
    // see it.
    port.clearError();
}

} // namespace

QString ComOpenError::text() const
{
    // For example "/dev/ttyUSB0: " followed by the reason, or just the reason when the number
    // mapped to no path.
    QString line = device.isEmpty() ? reason : device + QStringLiteral(": ") + reason;
    if (!denied)
        return line;
    // Joining a group helps only when the group may use the device; joining root never is
    // the answer.
    if (groupReadWrite && !group.isEmpty() && group != QStringLiteral("root"))
        return line + QCoreApplication::translate(
                          "ComPort", ". Користувач має входити до групи %1, якій належить "
                                     "пристрій (після додавання до групи слід увійти в систему "
                                     "знову)")
                          .arg(group);
    return line + QCoreApplication::translate(
                      "ComPort", ". Доступ до пристрою %1 має надати адміністратор, наприклад "
                                 "правилом udev (MODE=\"0660\", GROUP=\"dialout\")")
                      .arg(device);
}

ComLineSettings ComLineFor(qint32 baudRate, int dataBits, int parityCode, int stopBitsCode)
{
    ComLineSettings line;
    // For example, 300000 becomes 256000 and 50 becomes 110.
    line.baudRate = qBound(kComMinRate, baudRate, kComMaxRate);
    // Clamping can produce 4: a request for 2 data bits becomes 4 and is then refused below, while
    // 9 becomes 8.
    line.dataBits = qBound(4, dataBits, 8);
    line.parity = parityCode == ComParityEven  ? QSerialPort::EvenParity
                  : parityCode == ComParityOdd ? QSerialPort::OddParity
                                               : QSerialPort::NoParity;
    line.stopBits = stopBitsCode == ComTwoStop ? QSerialPort::TwoStop : QSerialPort::OneStop;
    // The data-bits test uses the clamped value, the stop-bits test the raw code; any other stop
    // code has already become one stop bit.
    if (line.dataBits == 4)
        line.refused =
            QCoreApplication::translate("ComPort", "4 біти даних не підтримуються драйвером порту");
    else if (stopBitsCode == ComOneAndHalfStop)
        line.refused = QCoreApplication::translate(
            "ComPort", "1,5 стопового біта не підтримуються драйвером порту");
    return line;
}

ComPortMap ComPortMap::load(const QString& settingsPath)
{
    ComPortMap map;
    IniFile ini;
    // An empty path or a file that cannot be read gives the default map, with every entry empty.
    if (settingsPath.isEmpty() || !ini.load(settingsPath))
        return map;
    for (int n = 1; n <= kComPortCount; ++n) {
        const auto path = ini.value("COM_PORTS", "COM" + QByteArray::number(n));
        // An empty value counts as unmapped, so the number falls back to its default path.
        if (path && !path->isEmpty())
            map.paths_[size_t(n - 1)] = QFile::decodeName(*path);
    }
    return map;
}

QString ComPortMap::device(int n) const
{
    if (n < 1 || n > kComPortCount)
        return QString();
    return paths_[size_t(n - 1)];
}

QString ComPortDevice(int n, const ComPortMap& map)
{
    if (n < 1 || n > kComPortCount)
        return QString();
#ifdef Q_OS_WIN
    Q_UNUSED(map);
    // The device namespace form works for every number, for example COM12 gives \\.\COM12.
    return QStringLiteral("\\\\.\\COM%1").arg(n);
#else
    const QString mapped = map.device(n);
    if (!mapped.isEmpty())
        return mapped;
    // For example, COM1 is /dev/ttyS0, COM33 is /dev/ttyUSB0 and COM70 is /dev/ttyACM5; COM97..255
    // have a path only through a map entry.
    if (n <= 32)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    if (n <= 64)
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 33);
    if (n <= 96)
        return QStringLiteral("/dev/ttyACM%1").arg(n - 65);
    return QString();
#endif
}

QString ComPortDevice(int n)
{
    // Reads the settings file on every call; callers looking up many numbers should load a
    // ComPortMap once.
    return ComPortDevice(n, ComPortMap::load(Program().settingsPath));
}

bool ComPortPresent(int n, const ComPortMap& map)
{
    const QString device = ComPortDevice(n, map);
    if (device.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat st {
    };
    // Only a character device can be a serial port; a missing path or a plain file gives false.
    if (::stat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // O_NONBLOCK keeps the trial open from waiting on the modem lines, and O_NOCTTY keeps the
    // device from becoming the process's controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Busy (held exclusively by another program) or not permitted still counts as there;
    // a node without hardware behind it fails otherwise (EIO, ENXIO, ENODEV).
    return errno == EBUSY || errno == EACCES || errno == EPERM;
#else
    QSerialPort port;
    port.setPortName(device);
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return true;
    }
    // Off Unix a trial open decides, and only a permission error still counts as present.
    return port.error() == QSerialPort::PermissionError;
#endif
}

bool ComPortPresent(int n)
{
    return ComPortPresent(n, ComPortMap::load(Program().settingsPath));
}

std::unique_ptr<QSerialPort> OpenComPort(int n, qint32 baudRate, int dataBits, int parityCode,
                                         int stopBitsCode, int inQueue, int outQueue, bool dtr,
                                         bool rts, ComOpenError* error)
{
    // The one-argument form reads the settings file for this lookup.
    const QString device = ComPortDevice(n);
    if (device.isEmpty()) {
        fail(error, device,
             QCoreApplication::translate(
                 "ComPort", "COM%1 не відповідає жоден пристрій (див. розділ [COM_PORTS] "
                            "файлу qel_conn.ini)")
                 .arg(n),
             QSerialPort::DeviceNotFoundError);
        return nullptr;
    }

    const ComLineSettings line = ComLineFor(baudRate, dataBits, parityCode, stopBitsCode);
    // Refusing here means the device is never opened with settings other than those asked for.
    if (!line.refused.isEmpty()) {
        fail(error, device, line.refused, QSerialPort::UnsupportedOperationError);
        return nullptr;
    }
    if (inQueue < 0 || outQueue < 0) {
        fail(error, device,
             QCoreApplication::translate("ComPort", "неправильний розмір черги порту"),
             QSerialPort::UnsupportedOperationError);
        return nullptr;
    }

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    if (!port->open(QIODevice::ReadWrite)) {
        // The code is taken before fail, because fail resets *error and the code is needed for the
        // test below.
        const QSerialPort::SerialPortError code = port->error();
        fail(error, device, port->errorString(), code);
        if (error && code == QSerialPort::PermissionError) {
            // Either another program holds the port (its lock or exclusive mode), or this
            // user may not use the device at all.
            if (accessible(device)) {
                error->busy = true;
                error->reason =
                    QCoreApplication::translate("ComPort", "порт зайнятий іншою програмою (%1)")
                        .arg(port->errorString());
            } else {
                error->denied = true;
                setOwningGroup(device, *error);
            }
        }
        return nullptr;
    }

    // The && chain stops at the first setter that fails, so errorString describes that one; the
    // port is closed before returning none.
    const bool applied = port->setBaudRate(line.baudRate) &&
                         port->setDataBits(QSerialPort::DataBits(line.dataBits)) &&
                         port->setParity(line.parity) && port->setStopBits(line.stopBits) &&
                         port->setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        fail(error, device, port->errorString(), port->error());
        port->close();
        return nullptr;
    }
    // A size of 0 leaves the read buffer unlimited.
    port->setReadBufferSize(inQueue);
    setModemLine(*port, true, dtr);
    setModemLine(*port, false, rts);
    return port;
}

bool ClearComError(QSerialPort* port)
{
    // A null or closed port gives false and nothing is cleared.
    if (!port || !port->isOpen())
        return false;
    port->clearError();
    return true;
}

bool ComPortLost(QSerialPort* port)
{
    // A null port counts as lost, as a closed one does.
    if (!port || !port->isOpen())
        return true;
    if (port->error() == QSerialPort::ResourceError)
        return true;
#ifdef Q_OS_UNIX
    // A zero time-out means poll does not wait; only hang-up, error or an invalid descriptor
    // count, not readable data.
    pollfd p = {int(port->handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
#endif
    return false;
}
