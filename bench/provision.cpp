// A provisioning run over 50 simulated boxes fresh from the factory: all on 127.0.0.2, told
// apart by MAC, each silent for 1 s after a write as it restarts. Each gets its own address
// and name, and is read back there. One by one, the restarts alone would take over 50 s; the
// run keeps many boxes in flight. The last line reads
// "provision_50_s=<wall seconds> cpu_per_wall=<ratio>".

#include "bench_support.h"
#include "link/ethr_conffun.h"
#include "link/provision_run.h"
#include "sim/datagrams.h"
#include "sim/fleet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kBoxes = 50;
    SimFleetSetup setup;
    setup.factory.params.ip = {127, 0, 0, 2};
    setup.factory.params.mask = {255, 0, 0, 0};
    setup.factory.params.gateway = {127, 0, 0, 1};
    setup.factory.saved = setup.factory.params;
    setup.devicePort = freePort();
    setup.replyPort = freePort();
    setup.restartMs = 1000;
    std::vector<std::unique_ptr<SimUdpDevice>> boxes;
    QString error;
    if (!StartSimFleet(boxes, kBoxes, setup, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    QList<ProvisionJob> jobs;
    for (int i = 0; i < kBoxes; ++i) {
        const QByteArray bytes = SimConfigBlock(boxes[size_t(i)]->state());
        ConfigBlock block{};
        std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()), kDatagramSize,
                    block.begin());
        ProvisionJob job;
        job.mac = boxes[size_t(i)]->state().mac;
        job.interfaceName = QStringLiteral("lo");
        BlockToRecord(block, job.current);
        job.current.Mac_addres = job.mac;
        job.target = job.current;
        job.target.net.ip_adr = {127, 0, 1, quint8(10 + i)};
        SetBoxName(job.target, QStringLiteral("Щит-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        jobs << job;
    }

    QTemporaryDir configDir;
    ProvisionOptions options;
    options.configDir = configDir.path();
    options.devicePort = setup.devicePort;
    options.replyPort = setup.replyPort;
    ProvisionRun run;
    QEventLoop loop;
    QObject::connect(&run, &ProvisionRun::finished, &loop, &QEventLoop::quit);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (!run.start(jobs, options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (run.running())
        loop.exec();
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const double cpuPerWall = (cpuSeconds() - cpu0) / wallS;

    std::map<QString, int> byState;
    for (const ProvisionOutcome& r : run.results())
        ++byState[ProvisionStateText(r)];
    for (const auto& [state, count] : byState)
        std::printf("%s: %d\n", qPrintable(state), count);
    std::printf("boxes=%d restart_ms=%d\n", kBoxes, setup.restartMs);
    std::printf("provision_50_s=%.3f cpu_per_wall=%.4f\n", wallS, cpuPerWall);
    return 0;
}
