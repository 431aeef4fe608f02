// JsBarcode's table of formats, narrowed to the CODE128 family: labels draw
// CODE128 only. vite.config.ts puts this file in place of JsBarcode's own
// table (the one that pulls in every encoder), as JsBarcode's code128 build does.
'use strict';

Object.defineProperty(exports, '__esModule', { value: true });

var code128 = require('jsbarcode/bin/barcodes/CODE128/');

exports.default = {
  CODE128: code128.CODE128,
  CODE128A: code128.CODE128A,
  CODE128B: code128.CODE128B,
  CODE128C: code128.CODE128C,
};
