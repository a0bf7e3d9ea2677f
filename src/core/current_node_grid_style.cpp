// Grid-style settings of the open node (forwarding to tree/grid_style_tree).
#include "core/current_node.h"
#include "core/detail_table_tree.h"
#include "core/grid_style_tree.h"

// Builds two short-lived locals and returns what the call yields on the style object. details
// comes first because style is constructed from it. The expansion is three bare statements ending
// in a return, so it has to be the whole body of a function: a second use in one scope would
// declare details and style twice. TreeDBGridPro is dereferenced here, so it must be set before
// these methods are called. Void setters can use the macro too, as C++ lets a void function return
// a void expression.
#define QELOR_GRID_STYLE(call)                                   \
    const DetailTableTree details = detailTableSettings();       \
    GridStyleTree style(*TreeDBGridPro, details);                \
    return style.call;

TTreeNode* CurrentNode::GetMainDBGridProNodeForUpdate(const QString& T, const QString& GridViewName, const QString& PropName)
{
    // The commas lie inside the call's own parentheses, so the preprocessor takes the whole call
    // as one argument. The result is style.GetMainDBGridProNodeForUpdate(...), a GridStyleTree
    // method of the same name and not a recursive call.
    QELOR_GRID_STYLE(GetMainDBGridProNodeForUpdate(T, GridViewName, PropName))
}
// Const, so this lookup also works through a const CurrentNode, whereas the ForUpdate one needs a
// non-const object.
TTreeNode* CurrentNode::GetMainDBGridProNodeForRead(const QString& T, const QString& GridViewName, const QString& PropName) const
{
    QELOR_GRID_STYLE(GetMainDBGridProNodeForRead(T, GridViewName, PropName))
}
TTreeNode* CurrentNode::GetMainDBGridColsProNodeForUpdate(const QString& T, const QString& GridViewName,
                                                        const QString& FieldName, const QString& PropName)
{
    QELOR_GRID_STYLE(GetMainDBGridColsProNodeForUpdate(T, GridViewName, FieldName, PropName))
}
TTreeNode* CurrentNode::GetMainDBGridColsProNodeForRead(const QString& T, const QString& GridViewName,
                                                      const QString& FieldName, const QString& PropName) const
{
    QELOR_GRID_STYLE(GetMainDBGridColsProNodeForRead(T, GridViewName, FieldName, PropName))
}

// Defines a setter and a getter for one entry of a settings list. Name is pasted onto the method
// names, and kind picks the types: for a kind K the value parameter is QELOR_GRID_TYPE_K and the
// result QELOR_GRID_RET_K. Pasting happens before QELOR_GRID_STYLE is expanded, so the inner macro
// receives the finished method name. Key and Def are not used in the body but must stay in the
// parameter list to match the entries.
#define QELOR_MAIN_GRID_DEFINE(kind, Name, Key, Def)                                                            \
    void CurrentNode::SetMainDBGrid##Name(const QString& T, const QString& GridViewName, QELOR_GRID_TYPE_##kind Value) \
    {                                                                                                             \
        QELOR_GRID_STYLE(SetMainDBGrid##Name(T, GridViewName, Value))                                            \
    }                                                                                                             \
    QELOR_GRID_RET_##kind CurrentNode::GetMainDBGrid##Name(const QString& T, const QString& GridViewName) const     \
    {                                                                                                             \
        QELOR_GRID_STYLE(GetMainDBGrid##Name(T, GridViewName))                                                   \
    }
#define QELOR_MAIN_GRID_COL_DEFINE(kind, Name, Key, Def)                                                        \
    void CurrentNode::SetMainDBGridCols##Name(const QString& T, const QString& GridViewName, const QString& FieldName, \
                                            QELOR_GRID_TYPE_##kind Value)                                        \
    {                                                                                                             \
        QELOR_GRID_STYLE(SetMainDBGridCols##Name(T, GridViewName, FieldName, Value))                             \
    }                                                                                                             \
    QELOR_GRID_RET_##kind CurrentNode::GetMainDBGridCols##Name(const QString& T, const QString& GridViewName,      \
                                                             const QString& FieldName) const                     \
    {                                                                                                             \
        QELOR_GRID_STYLE(GetMainDBGridCols##Name(T, GridViewName, FieldName))                                    \
    }
// FooterIndex is handed on as given, and in the setter it stands before Value.
#define QELOR_MAIN_GRID_FOOTER_DEFINE(kind, Name, Key, Def)                                                     \
    void CurrentNode::SetMainDBGridColsFooters##Name(const QString& T, const QString& GridViewName,               \
                                                   const QString& FieldName, int FooterIndex,                    \
                                                   QELOR_GRID_TYPE_##kind Value)                                 \
    {                                                                                                             \
        QELOR_GRID_STYLE(SetMainDBGridColsFooters##Name(T, GridViewName, FieldName, FooterIndex, Value))         \
    }                                                                                                             \
    QELOR_GRID_RET_##kind CurrentNode::GetMainDBGridColsFooters##Name(const QString& T, const QString& GridViewName, \
                                                                    const QString& FieldName, int FooterIndex) const \
    {                                                                                                             \
        QELOR_GRID_STYLE(GetMainDBGridColsFooters##Name(T, GridViewName, FieldName, FooterIndex))                \
    }

// The list macro applies the macro it is given to its entries, so a new entry gets its setter and
// getter here without further code. That compiles only if CurrentNode declares both methods and
// GridStyleTree has methods of the same names.
QELOR_GRID_SETTINGS(QELOR_MAIN_GRID_DEFINE)
QELOR_GRID_COL_SETTINGS(QELOR_MAIN_GRID_COL_DEFINE)
QELOR_GRID_FOOTER_SETTINGS(QELOR_MAIN_GRID_FOOTER_DEFINE)
