#pragma once
// The grid-style settings of a node (the tree view TMainForm's TreeDBGridPro,
// column Template.TreeDBGridPro): per grid (top level: "MainDBGrid" for the
// master "(主表)", ":SQL" with the detail node's data value for a detail table
// named by SQL, else the detail table's name), per view (the GridViewName),
// per section ("DBGrid" grid-wide, "Cols" per field), one property node whose
// single child holds the value. Column settings of detail grids are always
// kept under the view "Default". All texts compare exactly; the first match
// counts. The settings, their forms and defaults are the tables of
// grid_style_keys.h.
#include "core/grid_style_keys.h"

#include <QString>

class DetailTableTree;
class TTreeNode;
class TTreeNodes;
class TTreeView;

class GridStyleTree {
public:
    GridStyleTree(TTreeView& tree, const DetailTableTree& details) : tree_(tree), details_(details) {}

    // T/GridViewName/"DBGrid"/PropName, missing levels created; null only when
    // T is an SQL text that the detail-table tree does not hold.
    TTreeNode* GetMainDBGridProNodeForUpdate(const QString& T, const QString& GridViewName, const QString& PropName);
    // The same node, or null at the first missing level; creates nothing.
    TTreeNode* GetMainDBGridProNodeForRead(const QString& T, const QString& GridViewName,
                                           const QString& PropName) const;
    // T/view/"Cols"/FieldName/PropName; the view is "Default" for any T other
    // than "(主表)".
    TTreeNode* GetMainDBGridColsProNodeForUpdate(const QString& T, const QString& GridViewName,
                                                 const QString& FieldName, const QString& PropName);
    TTreeNode* GetMainDBGridColsProNodeForRead(const QString& T, const QString& GridViewName,
                                               const QString& FieldName, const QString& PropName) const;

#define QELOR_GRID_DECLARE(kind, Name, Key, Def)                                                      \
    void SetMainDBGrid##Name(const QString& T, const QString& GridViewName, QELOR_GRID_TYPE_##kind Value); \
    QELOR_GRID_RET_##kind GetMainDBGrid##Name(const QString& T, const QString& GridViewName) const;
#define QELOR_GRID_COL_DECLARE(kind, Name, Key, Def)                                                  \
    void SetMainDBGridCols##Name(const QString& T, const QString& GridViewName, const QString& FieldName, \
                                 QELOR_GRID_TYPE_##kind Value);                                         \
    QELOR_GRID_RET_##kind GetMainDBGridCols##Name(const QString& T, const QString& GridViewName,        \
                                                  const QString& FieldName) const;
#define QELOR_GRID_FOOTER_DECLARE(kind, Name, Key, Def)                                               \
    void SetMainDBGridColsFooters##Name(const QString& T, const QString& GridViewName,                  \
                                        const QString& FieldName, int FooterIndex,                      \
                                        QELOR_GRID_TYPE_##kind Value);                                  \
    QELOR_GRID_RET_##kind GetMainDBGridColsFooters##Name(const QString& T, const QString& GridViewName, \
                                                         const QString& FieldName, int FooterIndex) const;
    QELOR_GRID_SETTINGS(QELOR_GRID_DECLARE)
    QELOR_GRID_COL_SETTINGS(QELOR_GRID_COL_DECLARE)
    QELOR_GRID_FOOTER_SETTINGS(QELOR_GRID_FOOTER_DECLARE)

private:
    TTreeNode* find(const QString& T, const QString& view, const QString& section, const QString& field,
                    const QString& prop, bool create) const;
    // The key K of footer FooterIndex of a column (read), or null.
    TTreeNode* footerKeyForRead(const QString& T, const QString& view, const QString& field, int index,
                                const QString& key) const;
    // Writes a footer value: `apply` fills a new or found key node.
    template <class Apply>
    void setFooter(const QString& T, const QString& view, const QString& field, int index, const QString& key,
                   bool isStyle, const QString& text, Apply apply);
    TTreeNodes& items() const;

    TTreeView& tree_;
    const DetailTableTree& details_;
};
