#pragma once
// TDBGridEh: the data grid. Shows any table model whose rows are records and
// whose columns are fields (contract: grid_roles.h and README.md), with
// per-column settings (Columns), footers with sums and counts, multi-line
// titles, record numbers, odd/even row colours, frozen columns, in-place
// editing through the model's setData, pick lists, edit masks, display
// formats, row or cell selection, the clipboard and the grid events.
// Painting asks the model only for the visible cells.
#include "platform/grid/grid_roles.h"
#include "platform/grid/grid_sum_list.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDBGridEh;
class QPainter;

enum TFooterValueType { fvtNon = 0, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TSortMarkerEh { smNoneEh = 0, smDownEh, smUpEh };

enum TGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TGridOptions = unsigned;
constexpr TGridOptions dgDefaultOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines
    | dgTabs | dgConfirmDelete | dgCancelOnExit;

enum TGridOptionEh : unsigned {
    dghFixed3D = 1u << 0,
    dghAutoSortMarking = 1u << 1,
    dghMultiSortMarking = 1u << 2,
    dghRowHighlight = 1u << 3,
    dghDblClickOptimizeColWidth = 1u << 4,
    dghDialogFind = 1u << 5,
    dghHotTrack = 1u << 6,
    dghExtendVertLines = 1u << 7,
    dghShowRecNo = 1u << 8,
    dghEnterAsTab = 1u << 9,
};
using TGridOptionsEh = unsigned;

enum TGridEditAction : unsigned {
    geaCutEh = 1u << 0,
    geaCopyEh = 1u << 1,
    geaPasteEh = 1u << 2,
    geaDeleteEh = 1u << 3,
    geaSelectAllEh = 1u << 4,
};
using TGridEditActions = unsigned;

// The key number a handler compares with (Tab 9, Enter 13, Shift 16, Ctrl 17,
// Alt 18, Caps Lock 20, Esc 27, Page Up 33 ... Down 40, Print 42, Print Screen
// 44, Delete 46, the Windows and menu keys 91 to 93, F1 112 ... F12 123,
// digits and letters as their upper-case character codes); 0 for others.
int VirtualKeyFromQt(int qtKey);

// One footer cell of a column.
struct TColumnFooterEh {
    TFooterValueType ValueType = fvtNon;
    QString Value;          // text of a static footer
    QString DisplayFormat;  // number or date-time format of the value
    bool EndEllipsis = false;
    bool WordWrap = false;
    std::optional<Qt::Alignment> Alignment;  // unset: the column's alignment
    std::optional<QFont> Font;               // unset: the grid's footer font
    QColor FontColor;                        // invalid: the grid's footer font colour
    QColor Color;                            // invalid: the grid's footer colour
    QString FieldName;                       // empty: the column's own field
};

struct TColumnTitleEh {
    QString Caption;        // "|" separates the levels of multi-line titles
    QColor Color;           // invalid: the grid's fixed colour
    std::optional<QFont> Font;
    QColor FontColor;
    TSortMarkerEh SortMarker = smNoneEh;
};

class TColumnEh {
public:
    explicit TColumnEh(TDBGridEh* grid) : grid_(grid) {}

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    int Width() const;
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    QColor Color() const { return color_; }  // invalid: the grid's colour
    void SetColor(const QColor& color);
    std::optional<QFont> Font() const { return font_; }
    void SetFont(const QFont& font);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color);
    std::optional<Qt::Alignment> Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    QStringList PickList() const { return pickList_; }
    void SetPickList(const QStringList& items);
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format);
    QString EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    bool EndEllipsis() const { return endEllipsis_; }
    void SetEndEllipsis(bool on);

    // Title: caption (field name when empty), colour, font, sort marker.
    const TColumnTitleEh& Title() const { return title_; }
    void SetTitleCaption(const QString& caption);
    void SetTitleColor(const QColor& color);
    void SetTitleFont(const QFont& font);
    void SetTitleFontColor(const QColor& color);
    void SetSortMarker(TSortMarkerEh marker);
    QString TitleText() const { return title_.Caption.isEmpty() ? fieldName_ : title_.Caption; }

    // Footer cells, one per footer row of the grid (missing ones show nothing).
    std::vector<TColumnFooterEh>& Footers() { return footers_; }
    const std::vector<TColumnFooterEh>& Footers() const { return footers_; }
    TColumnFooterEh& Footer(int index);  // adds footers up to index when missing

    // Model column this column shows; -1 when its field is not in the model.
    int ModelColumn() const { return modelColumn_; }
    TGridFieldKind FieldKind() const { return kind_; }
    int Index() const;
    TDBGridEh* Grid() const { return grid_; }

private:
    friend class TDBGridEh;
    void changed(bool layout = false);
    TDBGridEh* grid_;
    QString fieldName_;
    int width_ = 64;
    bool visible_ = true;
    QColor color_;
    std::optional<QFont> font_;
    QColor fontColor_;
    std::optional<Qt::Alignment> alignment_;
    bool readOnly_ = false;
    QStringList pickList_;
    QString displayFormat_;
    QString editMask_;
    bool wordWrap_ = false;
    bool endEllipsis_ = false;
    TColumnTitleEh title_;
    std::vector<TColumnFooterEh> footers_;
    int modelColumn_ = -1;
    TGridFieldKind kind_ = TGridFieldKind::Unknown;
};

// The grid's columns. While no column was added or changed ("default" state)
// the grid shows one column per model column, rebuilt when the model resets;
// once columns are added or changed they stay as set and are bound to the
// model's fields by name.
class TDBGridColumnsEh {
public:
    explicit TDBGridColumnsEh(TDBGridEh* grid) : grid_(grid) {}
    int Count() const { return int(items_.size()); }
    TColumnEh* operator[](int i) const { return items_.at(size_t(i)).get(); }
    TColumnEh* Items(int i) const { return (*this)[i]; }
    TColumnEh* Add();                    // appended; the columns become customised
    void Clear();                        // back to default columns
    void Delete(int index);
    void Move(int from, int to);
    // First column with this field name (exact, then without regard to case).
    TColumnEh* FindByFieldName(const QString& fieldName) const;
    bool IsDefault() const { return default_; }
    // Between these the columns are bound to the fields and laid out once,
    // at the end, however many are added or changed.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

private:
    friend class TDBGridEh;
    friend class TColumnEh;
    TDBGridEh* grid_;
    std::vector<std::unique_ptr<TColumnEh>> items_;
    bool default_ = true;
    int updating_ = 0;
    bool boundLate_ = false;
};

// What a cell-drawing handler receives. It may change the colours and font
// and draw itself; the grid then draws the cell text unless DefaultDrawing is
// cleared.
struct TDrawColumnCellInfo {
    QPainter* Canvas = nullptr;
    QRect Rect;
    TColumnEh* Column = nullptr;
    int Row = -1;
    QModelIndex Index;
    bool Selected = false;
    bool Focused = false;  // the current cell
    bool CurrentRow = false;
    QColor Background;
    QColor TextColor;
    QFont Font;
    QString Text;
    bool DefaultDrawing = true;
};

class TDBGridEh : public QTableView {
    Q_OBJECT
public:
    // A grid made without dgIndicator makes its indicator column when the
    // option is first set.
    explicit TDBGridEh(QWidget* parent = nullptr, TGridOptions options = dgDefaultOptions);
    ~TDBGridEh() override;

    void setModel(QAbstractItemModel* model) override;
    // The model the grid shows. A model that is empty when it is set (no
    // rows, no columns: a data source not bound yet) is handed to the view
    // only when it first gets columns or rows; until then the view has no
    // model (no selection model either) and shows what it shows for an empty
    // one.
    QAbstractItemModel* model() const { return waitingModel_ ? waitingModel_.data() : QTableView::model(); }
    using QTableView::edit;

    TDBGridColumnsEh Columns{this};

    // Options.
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);
    TGridOptionsEh OptionsEh() const { return optionsEh_; }
    void SetOptionsEh(TGridOptionsEh options);
    TGridEditActions EditActions() const { return editActions_; }
    void SetEditActions(TGridEditActions actions) { editActions_ = actions; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool BorderStyle() const { return border_; }  // true: single border
    void SetBorderStyle(bool single);
    bool UseMultiTitle() const { return multiTitle_; }
    void SetUseMultiTitle(bool on);
    bool DrawMemoText() const { return drawMemoText_; }
    void SetDrawMemoText(bool on);
    bool RowSizingAllowed() const { return rowSizing_; }
    void SetRowSizingAllowed(bool on);
    bool Flat() const { return flat_; }
    void SetFlat(bool on) { flat_ = on; }
    int FrozenCols() const { return frozenCols_; }
    void SetFrozenCols(int count);
    int RowHeight() const { return rowHeight_; }       // 0: from the font
    void SetRowHeight(int height);
    int TitleHeight() const { return titleHeight_; }   // 0: from the title font
    void SetTitleHeight(int height);
    int TitleLines() const { return titleLines_; }     // 0: one line
    void SetTitleLines(int lines);

    // Colours and fonts; invalid row colours mean "the column's or grid's colour".
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    QColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(const QColor& color);
    QColor EvenRowColor() const { return evenRowColor_; }
    void SetEvenRowColor(const QColor& color);
    QColor OddRowColor() const { return oddRowColor_; }
    void SetOddRowColor(const QColor& color);
    QColor FooterColor() const { return footerColor_; }
    void SetFooterColor(const QColor& color);
    QFont GridFont() const { return font(); }
    void SetGridFont(const QFont& font);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color);
    QFont TitleFont() const { return titleFont_; }
    void SetTitleFont(const QFont& font);
    QColor TitleFontColor() const { return titleFontColor_; }
    void SetTitleFontColor(const QColor& color);
    QFont FooterFont() const { return footerFont_; }
    void SetFooterFont(const QFont& font);
    QColor FooterFontColor() const { return footerFontColor_; }
    void SetFooterFontColor(const QColor& color);

    // Footers.
    int FooterRowCount() const { return footerRows_; }
    void SetFooterRowCount(int rows);
    bool SumListActive() const { return sumListActive_; }
    void SetSumListActive(bool active);
    // The value and the shown text of a footer cell (column index in Columns).
    QVariant FooterValue(int column, int footer);
    QString FooterText(int column, int footer);
    // Repaints footers after their settings were changed directly.
    void UpdateFooters();
    // Recomputes every total (sums are otherwise kept up to date by themselves).
    void RecalcFooters();
    TGridSumList& SumList() { return sumList_; }

    // Current cell and editor.
    TColumnEh* SelectedColumn() const;
    int SelectedIndex() const;  // index in Columns, -1 when none
    void SetSelectedIndex(int column);
    QString SelectedFieldName() const;
    TGridFieldKind SelectedFieldKind() const;
    int Row() const { return currentIndex().row(); }
    void SetRow(int row);
    bool EditorMode() const;
    void SetEditorMode(bool on);
    QString InplaceEditorText() const;
    void SetInplaceEditorText(const QString& text);
    // True when the grid would let the user change the cell.
    bool CanEditCell(const QModelIndex& index) const;
    TColumnEh* ColumnOfModel(int modelColumn) const;
    // The text the grid shows in a cell (its column's display format applied).
    QString CellDisplayText(const QModelIndex& index) const { return cellText(index, ColumnOfModel(index.column())); }

    // Edit actions; each respects EditActions and the read-only rules.
    void CopyToClipboard();
    void PasteFromClipboard();
    void DeleteSelection();
    void CutToClipboard();
    void SelectAllCells();
    // Text of the selected cells: rows by line, cells by tab, in column order.
    QString SelectionText() const;

    // Draws a cell the default way (for cell-drawing handlers).
    void DefaultDrawColumnCell(TDrawColumnCellInfo& info);

    // Events, named after the grid's published events.
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void()> OnColEnter;
    std::function<void()> OnColExit;
    // Key is a Qt key code; setting it to 0 in OnKeyDown swallows the key.
    std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyUp;
    std::function<void()> OnDblClick;
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;
    std::function<void(TColumnEh* Column)> OnTitleClick;
    std::function<void(TDrawColumnCellInfo& Info)> OnDrawColumnCell;

    // Geometry of the footer strip (empty when there are no footer rows).
    QRect FooterRect() const;
    int FooterRowHeight() const;

    // Internal: used by the grid's parts.
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool fireKeyDown(int& key, Qt::KeyboardModifiers mods);
    void fireKeyUp(int& key, Qt::KeyboardModifiers mods);
    void editRejected(const QModelIndex& index, const QString& text);
    void editorChanged(QWidget* editor);
    void paintFooter(QPainter* painter);
    void paintTitles(QPainter* painter, class QHeaderView* header, const QRect& exposed);
    void paintIndicator(QPainter* painter, class QHeaderView* header, const QRect& exposed);
    int titleHeightHint() const;
    int indicatorWidthHint() const;
    void columnChanged(TColumnEh* column, bool layout);
    void titleClicked(int modelColumn);

private slots:
    // The model's current record moved (its signal currentRecordChanged(int)).
    void modelMovedRecord(int row);
    // The model asks for the open editor's text (its signal commitEditorRequested()).
    void modelWantsEditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The keys that add a record; true when the key was one of them.
    bool newRecordKey(QKeyEvent* event);
    // Ctrl+End goes to the last record also while the model is still
    // reading its rows (it reads the rest first).
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString& search) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TDBGridColumnsEh;
    friend class TColumnEh;
    // The view's own set-up for the model: headers, selection model, the
    // frozen part.
    void attachModel(QAbstractItemModel* model);
    void bindColumns();
    void rebuildDefaultColumns();
    void applyColumnLayout();
    void applyOptions();
    // The grid's settings of the vertical header (the rows' sizes come from it
    // also while the indicator is hidden).
    void setUpRowHeader(class QHeaderView* header) const;
    void applyRowHeight();
    void updateFrozenView();
    bool editingFrozenCell() const;
    void placeOnFirstRecord();
    void focusChanged(QWidget* old, QWidget* now);
    QVariant rawValue(int row, int modelColumn) const;
    QString cellText(const QModelIndex& index, const TColumnEh* column) const;
    int footerModelColumn(const TColumnEh* column, const TColumnFooterEh& footer) const;
    // The footer cell of a column (index in Columns); nullptr when it has none.
    const TColumnFooterEh* footerCell(int column, int footer) const;
    QVariant footerValue(int column, int footer, bool wait, bool& pending);
    QString footerText(int column, int footer, bool wait, bool& pending);
    void countInIdleTime();
    void modelDataChanged(const QModelIndex& tl, const QModelIndex& br);

    TGridOptions options_;
    TGridOptionsEh optionsEh_ = dghAutoSortMarking;
    TGridEditActions editActions_ = geaCopyEh | geaSelectAllEh;
    bool readOnly_ = false;
    bool border_ = true;
    bool multiTitle_ = false;
    bool drawMemoText_ = false;
    bool rowSizing_ = false;
    bool flat_ = false;
    int frozenCols_ = 0;
    int rowHeight_ = 0;
    int titleHeight_ = 0;
    int titleLines_ = 0;
    QColor color_;
    QColor fixedColor_;
    QColor evenRowColor_;
    QColor oddRowColor_;
    QColor footerColor_;
    QColor fontColor_;
    QFont titleFont_;
    QColor titleFontColor_;
    QFont footerFont_;
    QColor footerFontColor_;
    int footerRows_ = 0;
    bool sumListActive_ = false;
    TGridSumList sumList_;
    std::vector<TColumnEh*> byModel_;  // model column -> first column showing it
    std::vector<TGridFieldKind> kinds_;
    std::vector<bool> fieldReadOnly_;
    QWidget* footer_ = nullptr;
    class QTimer* sumTimer_ = nullptr;
    QTableView* frozen_ = nullptr;
    bool inGeometry_ = false;
    bool binding_ = false;
    bool focusInside_ = false;
    bool followingModel_ = false;  // moving because the model's record moved
    bool restoring_ = false;       // moving back after a refused move
    bool silent_ = false;          // placing the grid: no column events
    bool modelTracksRecord_ = false;
    bool modelEditsRecord_ = false;
    bool modelInsertsRecord_ = false;
    QList<QMetaObject::Connection> modelConnections_;
    QPointer<QAbstractItemModel> waitingModel_;  // set, not yet handed to the view
    std::optional<int> titleResizing_;           // the resize mode given to the titles
};
