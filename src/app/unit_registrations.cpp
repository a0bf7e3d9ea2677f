#include "app/unit_registrations.h"

#include "core/main_window.h"
#include "core/system_info.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/input_window_unit.h"
#include "platform/components/components.h"
#include "platform/report/report_bands.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// ---------------------------------------------------------------------------
// Unit registrations
// ---------------------------------------------------------------------------
namespace {
// The main window's module: SystemInfo's start values; at the end the icon,
// the pending-command list and the record's strings are released.
void initializeMainFormUnit()
{
    ResetSystemInfo();
}

void finalizeMainFormUnit()
{
    AppIcon = QIcon();
    ResetSystemInfo();
}

} // namespace

// One row per module that registers its stored component classes or sets
// start values before the application object exists. Add rows here; the
// order is the order of initialization (finalization runs backwards).
const QList<UnitRegistration>& UnitRegistrations()
{
    static const QList<UnitRegistration> table = {
        {"TQuickReportPrv", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRDBPathImage TQRRichText TQRShape TQRImage TQRSysData"},
        {"TDlgQRSet", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRRichText TQRRichEdit TQRShape TQRImage TQRSysData"},
        {"TFormQRDesign", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRDBImageEx TQRDBPathImage TQRImage TQRRichText "
         "TQRDBRichText TQRRichEdit TQRShape TQRSysData"},
        {"TFormParaInputForm", nullptr, nullptr, "TLabel TShape TImage"},
        {"TFormParaInputDesign", nullptr, nullptr, "TLabel TStaticText TShape TEdit TMemo TComboBox TDateTimePicker"},
        {"TFormPPDesignOne", nullptr, nullptr, "TBevel"},
        {"TFormStartParaDesign", nullptr, nullptr, "TLabel TStaticText TShape TEdit TMemo TComboBox TDateTimePicker"},
        {"TFormStartParaForm", nullptr, nullptr,
         "TLabel TShape TImage TDBText TDBEdit TDBMemo TDBCheckBox TDBComboBox TDBLookupComboBox TDBImage"},
        {"TQuickReportPrvTemp", nullptr, nullptr,
         "TQRLabel TQRDBText TQRExpr TQRExprMemo TQRDBImage TQRRichText TQRShape TQRImage TQRSysData"},
        {"TMainForm", &initializeMainFormUnit, &finalizeMainFormUnit},
        {"TFormInputDesign", &RegisterDesignerStreamClasses, nullptr},
        {"TFormInput", &InitializeInputWindowUnit, nullptr},
        {"TQuickReportPrv", &RegisterReportClasses, nullptr},
    };
    return table;
}

void RunUnitInitializations()
{
    for (const UnitRegistration& unit : UnitRegistrations()) {
        if (unit.streamClasses)
            RegisterStreamClasses(QString::fromLatin1(unit.streamClasses).split(QLatin1Char(' ')));
        if (unit.initialize)
            unit.initialize();
    }
}

void RunUnitFinalizations()
{
    const QList<UnitRegistration>& table = UnitRegistrations();
    for (auto it = table.crbegin(); it != table.crend(); ++it)
        if (it->finalize)
            it->finalize();
}

// ---------------------------------------------------------------------------
// Qt's own texts
// ---------------------------------------------------------------------------
QTranslator* InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* translator = new QTranslator(app);
    // "qt_zh_CN" is the catalogue of Qt's modules; it pulls in qtbase's texts.
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
