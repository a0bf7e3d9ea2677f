#pragma once
// Numbers written in Chinese: ordinary numerals with their units (NumberCn),
// the capital numerals of cheques and invoices with 圆, 角, 分 and 整
// (MoneyCn), and capital numerals without the money words (NumberCnUP). The
// calculation rules' field functions "%^", "$^" and "$0^" write with these.
//
// Integer parts of up to 12 digits can be written (the unit characters end at
// 千亿). A number beyond that, a non-zero magnitude below 0.00001, or a value
// that is not a finite number throws EConvertError with a message saying so.
#include <QString>

QString NumberCn(double x);
QString MoneyCn(double x);
QString NumberCnUP(double x);
