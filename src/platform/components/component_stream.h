#pragma once
// The component stream: the stored form of every design, report, chart,
// command panel and node settings tree. "TPF0", then one component record
// (class name, name, property records, 0, child records, 0).
#include "platform/components/components.h"

#include <QByteArray>

class TTreeView;

// The signature, then `component` written as the root.
QByteArray WriteComponentStream(const TComponent* component);

// Fills an existing component from a stream and creates the children recorded
// under it (owned by `root`). The root's recorded class is not looked up.
// Throws EReadError with "Invalid stream format", "Stream read error",
// "Class %s not found", "Property %s does not exist", "Invalid property path",
// "Invalid property value", "Property is read-only" or "A component named %s
// already exists". A failure inside a child record frees that child and ends
// the read; everything read before it stays in `root`. Component references
// that name nothing leave their property empty; their texts are added to
// `unresolved` when given.
void ReadComponentStream(const QByteArray& bytes, TComponent* root, QStringList* unresolved = nullptr);

// Blob columns holding one tree view stream (the node settings trees).
// Saving writes the tree view's stream.
QByteArray SaveTreeViewToBlob(const TTreeView* tree);
// Loading clears the items first (an empty tree stores no items), leaves the
// tree empty for a null or empty column, and otherwise reads the stream into
// the same tree view. Throws the reader's EReadError (what was read stays).
void LoadTreeViewFromBlob(const QByteArray& blob, TTreeView* tree);
// As LoadTreeViewFromBlob, for the loaders that ignore an unreadable stream:
// returns false (with `error` set) and keeps what was read before the failure.
bool TryLoadTreeViewFromBlob(const QByteArray& blob, TTreeView* tree, QString* error = nullptr);

// Design blobs: records of a signed 32-bit little-endian byte count followed
// by that many bytes (one component stream each), back to back.
void AppendDesignRecord(QByteArray& blob, const QByteArray& stream);
// Reads the record at `pos` and advances `pos` past it; throws EReadError
// "Stream read error" when the count is negative or runs past the blob.
QByteArray ReadDesignRecord(const QByteArray& blob, qsizetype& pos);
