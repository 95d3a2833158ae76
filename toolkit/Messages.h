// The toolkit's user-visible texts. Each text lives here once; the wording is
// fixed (note the two blanks in SAssignError and the trailing full stops).
#pragma once

namespace pixolo::msg {

inline constexpr const char* SUnknownExtension = "Unbekannte Bilddateierweiterung (.%s)";
inline constexpr const char* SFOpenError = "Datei %s kann nicht geöffnet werden";
inline constexpr const char* SFCreateError = "Datei %s kann nicht erstellt werden";
inline constexpr const char* SFWriteError = "Datei %s kann nicht geschrieben werden: %s";
// The causes a write failure names, for the errors a user can do something about.
inline constexpr const char* SDiskFull = "Datenträger ist voll";
inline constexpr const char* SQuotaExceeded = "Speicherkontingent ist erschöpft";
inline constexpr const char* SAccessDenied = "Zugriff verweigert";
inline constexpr const char* SReadOnlyFileSystem = "Dateisystem ist schreibgeschützt";
inline constexpr const char* SFileTooLarge = "Datei ist zu groß";
inline constexpr const char* SDeviceError = "Ein-/Ausgabefehler des Datenträgers";
inline constexpr const char* SAssignError = "%s kann nicht zu  %s zugewiesen werden";
inline constexpr const char* SScanLine = "Bereichsüberschreitung bei Zeilenindex";
inline constexpr const char* SOutOfResources = "Systemressourcen erschöpft.";
inline constexpr const char* SUnknownClipboardFormat = "Format der Zwischenablage wird nicht unterstützt";
inline constexpr const char* SJPEGError = "JPEG error #%d";
// What libjpeg-turbo says about the error, after SJPEGError.
inline constexpr const char* SJPEGErrorWords = " (JPEG-Bibliothek: %s)";
inline constexpr const char* SJPEGTooManyScans = "JPEG-Bild hat zu viele Scans.";
inline constexpr const char* SOutOfMemory = "Zu wenig Arbeitsspeicher.";
inline constexpr const char* SInvalidBitmap = "Bitmap ist ungültig.";
inline constexpr const char* SInvalidPNG = "PNG-Bild ist ungültig.";
inline constexpr const char* SInvalidIcon = "Symbol ist ungültig.";
inline constexpr const char* SInvalidSVG = "SVG-Grafik ist ungültig.";
inline constexpr const char* SSVGTimeLimit = "SVG-Grafik braucht zu lange zum Zeichnen.";
// The last warning line of a document whose warnings pass what is passed on.
inline constexpr const char* SSVGWarningsLeftOut =
    "warning: weitere Warnungen dieser SVG-Grafik ausgelassen\n";
inline constexpr const char* SSVGHelperMissing =
    "Hilfsprogramm %s für SVG-Grafiken kann nicht gestartet werden";
inline constexpr const char* SInvalidWebP = "WebP-Bild ist ungültig.";
inline constexpr const char* SInvalidTIFF = "TIFF-Bild ist ungültig.";
inline constexpr const char* SListIndexError = "Listenindex überschreitet das Maximum (%d)";
inline constexpr const char* SInvalidCast = "Ungültige Typumwandlung";
inline constexpr const char* SReadError = "Stream-Lesefehler";
inline constexpr const char* SWriteError = "Stream-Schreibfehler";
inline constexpr const char* SOperationAborted = "Vorgang abgebrochen";
inline constexpr const char* SInvalidGraphicOperation = "Ungültige Grafikoperation";
inline constexpr const char* SNoCanvasTarget = "Zeichenfläche ist nicht verfügbar";
inline constexpr const char* SUnknownProperty = "Eigenschaft %s existiert nicht";
inline constexpr const char* SInvalidPropertyValue = "Ungültiger Eigenschaftswert";
inline constexpr const char* SClassNotFound = "Klasse %s nicht gefunden";

}  // namespace pixolo::msg
