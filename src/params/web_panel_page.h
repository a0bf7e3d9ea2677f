#pragma once
// The WEB command panel: an HTML page with a command link for every node of
// the information tree (and each node's input windows, reports and charts),
// every data-processing group, every exchange group and every remote
// exchange group. Shown in a browser pane, its links drive the application.
//
// The page is built from a snapshot of the library, so the text can be
// tested without a database; every text taken from the library is HTML
// escaped and every variable part of an address is percent-encoded.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TADOConnection;

struct WebPanelNode {
    QString ID;
    QString ParentID;
    QString Name;
    QString InputTypeID;
    QString QuickRepID;
    QString DecisionID;
};

// An input window, report or chart: its owner key (the node's InputTypeID,
// QuickRepID or DecisionID), its name and its AutoID, all as text.
struct WebPanelObject {
    QString ID;
    QString Name;
    QString AutoID;
};

struct WebPanelSnapshot {
    // Template rows whose ID is a whole number, in table order; every ID of a
    // snapshot is such a number written as digits.
    QList<WebPanelNode> Nodes;
    QStringList SkippedNodeIDs;  // IDs of rows left out: not whole numbers
    QList<WebPanelObject> InputWindows;
    QList<WebPanelObject> Reports;
    QList<WebPanelObject> Charts;
    QStringList OptionGroups;          // FieldOption groups
    QStringList ExchangeGroups;        // DataExchange groups (empty without the table)
    QStringList ClientExchangeGroups;  // DataExchangeForClient groups (empty without the table)
};

// Reads the snapshot from the library. Database errors propagate.
WebPanelSnapshot ReadWebPanelSnapshot(TADOConnection& library);

// The page as lines (a node block holds "\n" between its entries).
QStringList WebPanelPageLines(const WebPanelSnapshot& snapshot);
// The page's file content: code page 936, every line (and every line break
// inside one) ended by CR LF. A character code page 936 cannot hold is
// written as a numeric character reference.
QByteArray WebPanelPageBytes(const QStringList& lines);

// The file the save dialog's answer names: ".htm" added when the chosen path
// holds no "." at all; a relative path is taken inside `folder`.
QString WebPanelPageFileName(const QString& chosen, const QString& folder);
