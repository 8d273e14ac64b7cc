#!/bin/sh
# Writes the formula workbooks of the reader tests (tests/platform/data/formulas/):
# formulas.lo.xls and formulas.lo.xlsx by LibreOffice Calc from formulas.fods,
# formulas.sj.xlsx by the npm package xlsx (0.18.5). Needs soffice
# (libreoffice-calc-nogui) and node with that package; commit the results.
set -e
here=$(cd "$(dirname "$0")/../tests/platform/data/formulas" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
HOME=$work soffice --headless --convert-to 'xls:MS Excel 97' --outdir "$work" "$here/formulas.fods"
HOME=$work soffice --headless --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir "$work" "$here/formulas.fods"
cp "$work/formulas.xls" "$here/formulas.lo.xls"
cp "$work/formulas.xlsx" "$here/formulas.lo.xlsx"
(cd "$work" && npm install --silent xlsx@0.18.5 >/dev/null && node - "$here/formulas.sj.xlsx") <<'JS'
const XLSX = require(process.cwd() + '/node_modules/xlsx');
const ws = {
  A1: {t: 's', v: '名称'}, B1: {t: 's', v: '值'},
  A2: {t: 's', v: '数量一'}, B2: {t: 'n', v: 10},
  A3: {t: 's', v: '数量二'}, B3: {t: 'n', v: 32.5},
  A4: {t: 's', v: '合计'}, B4: {t: 'n', v: 42.5, f: 'SUM(B2:B3)'},
  A5: {t: 's', v: '浦东新区'}, B5: {t: 's', v: '上海市浦东新区', f: '"上海市"&A5'},
  A6: {t: 's', v: '查找'}, B6: {t: 'e', v: 0x2A, w: '#N/A', f: 'NA()'},
  A7: {t: 's', v: '日期'}, B7: {t: 'n', v: 45352, z: 'yyyy-mm-dd', f: 'DATE(2024,3,1)'},
  '!ref': 'A1:B7',
};
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, 'Sheet1');
XLSX.writeFile(wb, process.argv[2], {bookType: 'xlsx'});
JS
