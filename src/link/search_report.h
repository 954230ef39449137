#pragma once
// What a device search did, and the text that tells the operator: the interfaces and
// addresses it tried, the requests, the replies taken and ignored and, when nothing was
// found, the usual causes.

#include "link/search_plan.h"

#include <QHostAddress>
#include <QList>
#include <QStringList>

// A reply that was not taken, and why.
struct IgnoredReply {
    QHostAddress from;
    int size = 0;
    QString reason;
};

// What the search did.
struct SearchReport {
    QList<SearchTarget> targets;
    QStringList skipped;      // interfaces left out, and why
    QStringList sendFailures; // requests the system would not send, and why
    QStringList notes;        // what else the operator should know (a card not bound to)
    QString bindError;        // the reply port could not be bound: nothing was sent
    int requestsSent = 0;
    int repliesReceived = 0; // every datagram that arrived, taken or ignored
    int duplicates = 0;      // replies repeated by a device already heard
    QList<IgnoredReply> ignored;
};

// The lines that explain a search run with options: report, the number of devices found and
// the addresses that answered the first connection command but never sent their MAC.
QStringList ExplainSearch(const SearchReport& report, const SearchOptions& options,
                          int devicesFound, const QList<QHostAddress>& withoutMac);
