#pragma once
// The input help as the generated documents describe it. Three sources give,
// per helped field, the same five parts (field, help source, help field,
// shown fields, replacements): the node's master-grid help tree, a detail
// table's grid help in the detail-table settings, and the help tree stored
// in an input-window design.
//
// In an input-window tree, grid entries and control entries are told apart
// by their structure: a grid entry holds "GridInputHelp", a control entry
// holds the four parts by position; an entry with image index 1 is an
// expression entry and neither. A control entry whose control is bound to
// no field in the design is left out. Names are compared exactly.
//
// Every name written into a row is HTML-escaped.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class DocNode;
class TComponent;
class TTreeNode;
class TTreeView;

// The column header of help rows (grids) and of control rows.
QString DocHelpColumnHeader();
QString DocControlHelpColumnHeader();

// One help row: field, source, help field, each shown field followed by
// "<br>", each replacement as "replaced-filling<br>". With
// `dropEmptyFillings` a replacement whose filling field is empty is left out.
QString DocHelpRow(const QString& field, const QString& source, const QString& helpField, const QStringList& shown,
                   const QList<QPair<QString, QString>>& replacements, bool dropEmptyFillings);

// Rows of the node's master-grid help (its InputHlp tree). Reading stops at
// an entry that lacks one of its four parts.
QString GetMainGridHelp(const DocNode& node);
// Rows of a detail table's grid help.
QString GetDetailGridHelp(const DocNode& node, const QString& T);
// The section "■表格界面辅助录入设置:<br>"; none when neither the master
// nor a detail table has help, or the node shows no data.
QStringList GetNodeInfoGridHelp(const DocNode& node);

// The hidden tree of one input window's help (TFormMadeDoc.TreeInputHelp)
// and its readers. T names a grid entry (its table name, or the SQL text of
// a ":SQL" entry), F a helped field, R a replaced field.
class InputWindowHelpTree {
public:
    InputWindowHelpTree();
    ~InputWindowHelpTree();

    TTreeView& tree() const { return *tree_; }
    // Clears the tree and reads the help record of an input-window design
    // into it (nothing when the design has four records only); the controls
    // of the design bound to a field are noted. `node` resolves ":SQL" texts.
    void Load(const QByteArray& design, const DocNode& node);
    void Clear();

    TTreeNode* GetNodeOfTableORSQL(const QString& T) const;
    int GetCurDetailTablesInputHelpFieldsCount(const QString& T) const;
    QString GetCurDetailTablesInputHelpFieldName(const QString& T, int Index) const;
    QString GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& F) const;
    QString GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& F) const;
    int GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T, const QString& F) const;
    QString GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& F,
                                                                   int Index) const;
    int GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& F) const;
    QString GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& F, int Index) const;
    QString GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& F,
                                                               const QString& R) const;

    // The grid entries' names in order (the SQL text for ":SQL").
    QStringList GridEntries() const;
    // The top-level entries that are control entries, in order.
    QList<TTreeNode*> ControlEntries() const;

    // Rows of grid entry T.
    QString GetInputGridHelp(const QString& T) const;
    // The help sentences of grid entry T.
    QString GetInputGridHelpText(const QString& T) const;
    // The control help of the loaded window ("录入窗口辅助录入设置:<br>" and
    // its table); empty without a control entry.
    QString GetNodeInfoCurInputHelp() const;
    // The grid help of the loaded window; none without a helped grid field
    // or when the node shows no data.
    QStringList GetNodeInfoInputGridHelp(const DocNode& node) const;

private:
    QString entryName(const TTreeNode* entry) const;
    std::unique_ptr<TComponent> holder_;
    TTreeView* tree_ = nullptr;
    const DocNode* node_ = nullptr;
    // Names of the design's controls bound to a field; nullopt when the
    // design's controls could not be read (no entry is left out then).
    std::unique_ptr<QStringList> boundControls_;
};

// The section "■录入窗口设置:<br>" over every input window of the node with
// a stored design; none when it has none.
QStringList GetNodeInfoInputHelp(const DocNode& node, InputWindowHelpTree& tree);
