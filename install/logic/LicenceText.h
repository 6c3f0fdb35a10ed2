#pragma once

class QByteArray;
class QString;

namespace install {

// The licence file's bytes as the text the licence screen shows: UTF-8 when the bytes are valid
// UTF-8 (a leading byte-order mark is dropped), Windows-1252 otherwise, which is what such files
// written on the original platform are. Every line break (CR LF, lone CR, lone LF) becomes CR LF.
QString decodeLicenceText(const QByteArray &bytes);

} // namespace install
