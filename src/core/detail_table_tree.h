/*
 * Gives typed access to settings kept in the nodes of a tree view. The object's only state is a
 * reference to that tree and a NodeSqlAccess, so the nodes themselves are the data and a change
 * made by one call is what the next call reads. Public methods name a table by T and, where lists
 * nest, a field and an index or a further name; the private helpers take T plus a path of texts
 * below its node. A table has to be added before its settings can be stored.
 */
#pragma once
// The detail-table settings of a node (the tree view TMainForm's
// TreeViewDetailTable, column Template.DetailTable): every top-level node is
// one detail table named by its table name or SQL text (":SQL" when the SQL
// lives in SQLList), with its keys below it (see AddDetailTables).
//
// A detail table T is found without regard to case with "@^CURUSER()"
// replaced on both sides, the first match counting. Getters give an empty
// text, 0 or false when a level is missing; setters and Add/Del do nothing
// then. Set and Del by index with an index outside the list throw EListError.
#include "core/property_tree.h"

#include <QString>
#include <QStringList>

class TTreeView;

// The name of the master data set wherever a data set is named.
inline const QString kMasterTableName = QStringLiteral("(主表)");

// Acts as a view of a tree it does not own: the tree must outlive the object. The reference member
// also rules out assignment, so working on another tree takes a new object.
class DetailTableTree {
public:
    DetailTableTree(TTreeView& tree, NodeSqlAccess sql) : tree_(tree), sql_(std::move(sql)) {}
    TTreeView& tree() const { return tree_; }
    const NodeSqlAccess& sql() const { return sql_; }

    // With duplicates such as "Orders" and "ORDERS" the first one answers to both texts; the
    // second can be reached only by its position. The pointer leads into the tree and dangles once
    // that node is deleted.
    TTreeNode* GetNodeOfTableORSQL(const QString& T) const;
    void AddDetailTables(const QString& T);
    void DeleteDetailTables(const QString& T);

    int GetCurDetailTablesCount() const;
    QString GetCurDetailTablesName(int Index) const;
    // After a rename the table answers to the new name. Code that kept the old text in T must
    // switch to the new one, because a setter given an unknown T returns without an error.
    void SetCurDetailTablesName(int Index, const QString& Name);

    QString GetCurDetailTablesFieldName(const QString& T, int Index) const;
    void AddCurDetailTablesFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesFieldName(const QString& T, const QString& Field);
    int GetCurDetailTablesFieldsCount(const QString& T) const;

    QString GetCurDetailTablesConnectionString(const QString& T) const;
    void SetCurDetailTablesConnectionString(const QString& T, const QString& Value);
    QString GetCurDetailTablesIndexFieldNames(const QString& T) const;
    void SetCurDetailTablesIndexFieldNames(const QString& T, const QString& Value);
    QString GetCurDetailTablesMasterFields(const QString& T) const;
    void SetCurDetailTablesMasterFields(const QString& T, const QString& Value);
    QString GetCurDetailTablesMasterTable(const QString& T) const;
    void SetCurDetailTablesMasterTable(const QString& T, const QString& Value);
    QString GetCurDetailTablesPageCaption(const QString& T) const;
    void SetCurDetailTablesPageCaption(const QString& T, const QString& Caption);

    int GetCurDetailTablesRCCount(const QString& T) const;
    int GetCurDetailTablesRVCount(const QString& T) const;
    QString GetCurDetailTablesRCString(const QString& T, int Index) const;
    QString GetCurDetailTablesRVString(const QString& T, int Index) const;
    void AddCurDetailTablesRCString(const QString& T, const QString& Text);
    void AddCurDetailTablesRVString(const QString& T, const QString& Text);
    // Text comes before Index here, whereas the private listSet takes the index first; mind the
    // order when passing values from one to the other.
    void SetCurDetailTablesRCString(const QString& T, const QString& Text, int Index);
    void SetCurDetailTablesRVString(const QString& T, const QString& Text, int Index);
    // Later entries move down by one after a deletion, so remove several from the highest index to
    // the lowest: deleting 1 and then 3 out of five entries takes out the ones that were at 1 and
    // 4.
    void DelCurDetailTablesRCString(const QString& T, int Index);
    void DelCurDetailTablesRVString(const QString& T, int Index);

    // false stands both for a stored false and for a missing table or setting. A caller who must
    // tell them apart has to look for the node first, with nodeAt or GetNodeOfTableORSQL.
    bool GetCurDetailTablesReadOnly(const QString& T) const;
    void SetCurDetailTablesReadOnly(const QString& T, bool Value);
    bool GetCurDetailTablesVisible(const QString& T) const;
    void SetCurDetailTablesVisible(const QString& T, bool Value);
    bool GetCurDetailTablesAutoMDO(const QString& T) const;
    void SetCurDetailTablesAutoMDO(const QString& T, bool Value);

    int GetCurDetailTablesSelectHelpFieldsCount(const QString& T) const;
    QString GetCurDetailTablesSelectHelpFieldName(const QString& T, int Index) const;
    void AddCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field);
    // The list is nested: T picks the table, Field the entry in its list, and indexes count within
    // that field alone. 0 can mean an empty list or an unknown field.
    int GetCurDetailTablesSelectHelpFieldSelectItemsCount(const QString& T, const QString& Field) const;
    QString GetCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, int Index) const;
    void AddCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, const QString& Item);

    int GetCurDetailTablesInputHelpFieldsCount(const QString& T) const;
    QString GetCurDetailTablesInputHelpFieldName(const QString& T, int Index) const;
    void AddCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field) const;
    void SetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field, const QString& Source);
    QString GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field) const;
    void SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field,
                                                       const QString& HelpField);
    int GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T, const QString& Field) const;
    QString GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field,
                                                                   int Index) const;
    void AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field,
                                                                const QString& Name);
    int GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& Field) const;
    QString GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, int Index) const;
    void AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, const QString& Name);
    // The replacing field is looked up by the text of ReplaceField, not by index. To go through
    // the pairs, read each name with GetCurDetailTablesInputHelpFieldReplaceFieldName, from 0 up
    // to the count less one, and pass it in here.
    QString GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field,
                                                               const QString& ReplaceField) const;
    void AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field,
                                                            const QString& ReplaceField, const QString& ByField);

    bool GetCurDetailTablesDBNavigatorHave(const QString& T) const;
    void SetCurDetailTablesDBNavigatorHave(const QString& T, bool Value);
    bool GetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button) const;
    void SetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button, bool Value);

    // Path helpers (also used by the grid-style and procedure settings).
    // The node reached from T's table node along `path`; null when missing.
    TTreeNode* nodeAt(const QString& T, const QStringList& path) const;
    TTreeNodes& items() const;

private:
    // The helpers from here on start at T's node, so path holds the levels below it, outermost
    // first, without the table name itself.
    QString value(const QString& T, const QStringList& path) const;
    void setValue(const QString& T, const QStringList& path, const QString& v);
    bool boolValue(const QString& T, const QStringList& path) const;
    void setBool(const QString& T, const QStringList& path, bool v);
    int listCount(const QString& T, const QStringList& path) const;
    QString listItem(const QString& T, const QStringList& path, int index) const;
    void listAdd(const QString& T, const QStringList& path, const QString& text);
    void listDelByName(const QString& T, const QStringList& path, const QString& text);
    void listSet(const QString& T, const QStringList& path, int index, const QString& text);
    void listDel(const QString& T, const QStringList& path, int index);
    // Pointers taken earlier to this node or to nodes under it are invalid afterwards.
    void deleteNode(TTreeNode* node);

    TTreeView& tree_;
    NodeSqlAccess sql_;
};

// The ten navigator buttons in their stored order.
const QStringList& DetailNavigatorButtons();
