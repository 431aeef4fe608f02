// What the purchases page hands to the printed documents, from a stored row and the settings.
import type { Party, PurchaseDetail, PurchaseReturn, PurchaseSummary, SettingsMap } from '../../api';
import { localMinute } from '../../lib/localTime';
import type { DebitNoteData, PurchaseInvoiceData } from '../../printing/purchaseDocuments';
import { vendorOf } from './purchaseFigures';

/** An optional text: left out when empty. */
const given = (value: string | null | undefined) => (value ? value : undefined);

export function purchaseInvoiceData(
  row: PurchaseSummary,
  detail: PurchaseDetail,
  vendors: Party[],
  settings: SettingsMap,
): PurchaseInvoiceData {
  const party = vendorOf(vendors, row.supplier_name);
  return {
    purchaseNumber: row.purchase_number,
    date: (row.purchase_date ?? '').slice(0, 10),
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessEmail: given(settings.business_email),
    businessGstin: settings.business_gstin ?? '',
    businessStateCode: given(settings.business_state_code),
    vendorName: row.supplier_name || 'Unknown Vendor',
    vendorAddress: given(party?.billing_address),
    vendorPhone: given(party?.mobile),
    vendorGstin: given(party?.gstin),
    vendorStateCode: given(party?.state_code),
    items: detail.items.map((item) => ({
      product_name: item.product_name,
      hsn_code: item.hsn_code,
      quantity: item.quantity,
      unit: item.unit,
      unit_price: item.unit_price,
      gst_rate: item.gst_rate,
      tax_amount: item.gst_amount,
      line_total: item.line_total,
    })),
    subtotal: row.subtotal,
    taxAmount: row.tax_amount,
    total: row.total,
    currencySymbol: settings.currency_symbol ?? '',
  };
}

export function debitNoteData(ret: PurchaseReturn, settings: SettingsMap): DebitNoteData {
  return {
    returnNumber: ret.return_number,
    purchaseNumber: ret.purchase_number,
    date: localMinute(ret.created_at),
    reason: ret.reason ?? '',
    vendorName: ret.party_name,
    vendorAddress: given(ret.party_address),
    vendorGstin: given(ret.party_gstin),
    items: ret.items ?? [],
    subtotal: ret.subtotal,
    taxAmount: ret.tax_amount,
    total: ret.total,
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin ?? '',
    currencySymbol: settings.currency_symbol ?? '',
  };
}
