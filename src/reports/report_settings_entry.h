#pragma once
// The one way from the report designer into the report settings dialog
// TDlgQRSet (page, bands and data set of the report): made on first use,
// owned by the designer, shown beside it without waiting.
class TFormQRDesign;

void ShowReportSettings(TFormQRDesign* designer);
