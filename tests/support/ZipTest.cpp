#include "tests/support/ZipTest.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

void CreaZip(const QString& NomeFile, const QList<std::pair<QByteArray, QByteArray>>& Voci) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(NomeFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr) << NomeFile.toStdString();
    // The entries are read only when the archive is closed: Voci outlives that, so no copy.
    for (const auto& [nome, dati] : Voci) {
        zip_source_t* s = zip_source_buffer(z, dati.constData(), zip_uint64_t(dati.size()), 0);
        ASSERT_GE(zip_file_add(z, nome.constData(), s, ZIP_FL_ENC_UTF_8), 0) << nome.constData();
    }
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}
