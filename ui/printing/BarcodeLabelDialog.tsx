import { useEffect, useRef, useState } from 'react';
import { Box, Button, Divider, Stack, TextField, Typography } from '@mui/material';
import PrintIcon from '@mui/icons-material/Print';
import type { Product } from '../api';
import { useAppSettings } from '../contexts/AppSettingsContext';
import { FormDialog } from '../widgets/FormDialog';
import { money } from '../lib/money';
import {
  MAX_LABEL_COPIES,
  barcodeMarkup,
  drawBarcode,
  isCode128Text,
  labelValue,
  printLabels,
  readCopies,
  readSize,
} from './labels';

interface Props {
  open: boolean;
  onClose: () => void;
  product: Product | null;
}

function BarcodePreview({ value }: { value: string }) {
  const svgRef = useRef<SVGSVGElement>(null);
  useEffect(() => {
    const svg = svgRef.current;
    if (!svg) return;
    if (!drawBarcode(svg, value, 3)) svg.replaceChildren();
  }, [value]);
  return <svg ref={svgRef} data-testid="barcode-preview" style={{ maxWidth: '100%', height: 'auto' }} />;
}

export function BarcodeLabelDialog({ open, onClose, product }: Props) {
  const { settings } = useAppSettings();
  const businessName = settings.business_name ?? '';
  const currency = settings.currency_symbol ?? '';
  const [copiesText, setCopiesText] = useState('1');
  const [widthText, setWidthText] = useState('50');
  const [heightText, setHeightText] = useState('25');
  const [showPrice, setShowPrice] = useState(true);

  if (!product) return null;

  const value = labelValue(product);
  const printable = value !== null && isCode128Text(value);
  const copies = readCopies(copiesText);

  const print = () => {
    if (!value) return;
    const barcodeSvg = barcodeMarkup(value);
    if (!barcodeSvg) return;
    printLabels({
      barcodeSvg,
      businessName,
      productName: product.name,
      currencySymbol: currency,
      price: product.price,
      showPrice,
      copies,
      widthMm: readSize(widthText, 50),
      heightMm: readSize(heightText, 25),
    });
  };

  return (
    <FormDialog
      open={open}
      title={`Print Barcode — ${product.name}`}
      maxWidth="xs"
      submitLabel={`Print ${copies} Label${copies > 1 ? 's' : ''}`}
      submitIcon={<PrintIcon />}
      submitDisabled={!printable}
      cancelLabel="Close"
      onSubmit={print}
      onClose={onClose}
    >
      {value === null ? (
        <Typography color="error">No barcode, item code, or SKU set for this product.</Typography>
      ) : (
        <>
          <Box
            sx={{
              mx: 'auto',
              my: 1,
              p: 2,
              width: 'fit-content',
              maxWidth: '100%',
              textAlign: 'center',
              border: '1px dashed',
              borderColor: 'grey.400',
              borderRadius: 1,
              bgcolor: '#ffffff',
              color: '#000000',
            }}
          >
            {businessName && (
              <Typography
                variant="caption"
                component="div"
                sx={{ textTransform: 'uppercase', letterSpacing: 0.5, color: 'grey.700' }}
              >
                {businessName}
              </Typography>
            )}
            <Typography variant="body2" fontWeight={700}>
              {product.name}
            </Typography>
            <BarcodePreview value={value} />
            {showPrice && (
              <Typography variant="body2" fontWeight={700}>
                {money(currency, product.price)}
              </Typography>
            )}
          </Box>
          {!printable && (
            <Typography color="error" variant="body2" textAlign="center">
              This code has characters that a CODE128 barcode cannot carry.
            </Typography>
          )}
          <Divider sx={{ my: 2 }} />
          <Stack direction="row" spacing={1.5}>
            <TextField
              label="Copies"
              type="number"
              size="small"
              value={copiesText}
              onChange={(e) => setCopiesText(e.target.value)}
              slotProps={{ htmlInput: { min: 1, max: MAX_LABEL_COPIES } }}
            />
            <TextField
              label="Width (mm)"
              type="number"
              size="small"
              value={widthText}
              onChange={(e) => setWidthText(e.target.value)}
            />
            <TextField
              label="Height (mm)"
              type="number"
              size="small"
              value={heightText}
              onChange={(e) => setHeightText(e.target.value)}
            />
          </Stack>
          <Stack direction="row" spacing={1.5} alignItems="center" mt={2}>
            <Button
              size="small"
              variant={showPrice ? 'contained' : 'outlined'}
              onClick={() => setShowPrice((shown) => !shown)}
            >
              {showPrice ? 'Price Shown' : 'Price Hidden'}
            </Button>
            <Typography variant="caption" sx={{ fontFamily: 'monospace' }} color="text.secondary">
              {value}
            </Typography>
          </Stack>
        </>
      )}
    </FormDialog>
  );
}
