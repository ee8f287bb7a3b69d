/*
 * Builds the web catalogue as a new SQLite file and swaps it in for the old one. The request types
 * come from the requests database, each row is priced by Atualiza_Orcamento over that same
 * connection, and the rows go into a second connection opened on the new file. The order matters:
 * create the database, fill it in one transaction, commit, close, and only then rename.
 */
#include "web/catalogue/catalogo_web.h"

#include "common/estado/estado.h"
#include "common/regras.h"
#include "schema/esquema.h"
#include "web/catalogue/preco_tipo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace rq::web {

QString ArquivoCatalogoWeb() { return QDir(estado().DirExe_Requerimento).filePath("ReqNet.db"); }

void CriaTab(const db::Params &p, const QString &nome) { schema::criaBancoAvulso(p, schema::Banco::Web, nome); }

int GeraCatalogoWeb(db::Connection &req, const QString &arquivo)
{
    // The new file is made in a folder of its own beside the old one, so the
    // rename that replaces it stays on one file system.
    QTemporaryDir pasta(QFileInfo(arquivo).absolutePath() + "/ReqNet-XXXXXX");
    // Fails when the target's folder is missing or cannot be written, before the requests database
    // is queried.
    if (!pasta.isValid())
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("Não foi possível criar a pasta de trabalho do catálogo na pasta %1. "
                                          "Verifique se a pasta existe, se pode ser gravada e se há espaço em disco.")
                            .arg(QDir::toNativeSeparators(QFileInfo(arquivo).absolutePath())));
    db::Params p;
    p.backend = db::Backend::SQLite;
    p.sqliteDir = pasta.path();
    p.applicationTag = req.params().applicationTag;
    const QString nome = "REQNET";
    CriaTab(p, nome);

    int linhas = 0;
    {
        // This block ends the life of the web connection and its transaction before the rename
        // below, so the file is no longer held open when it moves.
        db::Connection web(p, nome, {});
        web.open();
        db::Transaction t(web);
        const QString insere = "INSERT INTO REQ_DISPONIVEL (cod_requerimento, cod_TipoLigacao, DescricaoReq, Tipo, Grupo,"
                               " SubGrupo, ObsReq, Valor_Req) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        // Read once, ahead of the loop, because each type 1 request walks the same list. With no
        // active connection type, such a request gets no row.
        const db::Rows ligacoes = req.query("SELECT cod_tipo_ligacao, descricao FROM " + tabReq(req, "Tipo_Ligacao") +
                                            " WHERE situacao = 'A' ORDER BY cod_tipo_ligacao");
        for (const db::Row &t : req.query("SELECT * FROM " + tabReq(req, "Tipo_requerimento") +
                                          " WHERE situacao = 'A' AND DisponivelInternet = 'S' ORDER BY cod_requerimento")) {
            const qint32 cod = qint32(t.integer("cod_requerimento"));
            auto linha = [&](qint32 tipoLigacao, const QString &descricao) {
                // The description is cut to 50 characters. The price is worked out anew for each
                // row, as it depends on the connection type too.
                web.exec(insere, {cod, tipoLigacao, descricao.left(50), t.integer("tipo"), t.integer("Link_Grupo"),
                                  t.integer("Link_Subgrupo"), t.text("Link_ObsReq"),
                                  Atualiza_Orcamento(req, cod, tipoLigacao).total().paraBanco()});
                ++linhas;
            };
            // Type 1 gives one row per connection type, described by the connection type's name: 3
            // such requests and 4 active connection types make 12 rows.
            if (t.integer("tipo") == 1) {
                for (const db::Row &l : ligacoes)
                    linha(qint32(l.integer("cod_tipo_ligacao")), l.text("descricao").trimmed());
            } else {
                const QString link = t.text("Link_DescrReq").trimmed();
                // Other types get a single row under connection type 0, and 0 is still a filter:
                // only budget lines stored with cod_tipo_ligacao 0 enter the price. A blank
                // Link_DescrReq falls back to Descricao.
                linha(0, link.isEmpty() ? t.text("Descricao").trimmed() : link);
            }
        }
        t.commit();
        web.close();
    }
    std::error_code erro;
    // Replaces an existing target. With the error_code argument a failure is reported in erro
    // instead of thrown, which lets the code below raise its own message.
    std::filesystem::rename(p.sqliteFile(nome).toStdString(), arquivo.toStdString(), erro);
    if (erro) {
        // The system's text is for the log; the clerk gets the file and what to check.
        qWarning("catalogo web: %s", erro.message().c_str());
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("Não foi possível gravar o catálogo %1 na pasta %2. Verifique se o arquivo "
                                          "não está aberto em outro programa e se a pasta pode ser gravada.")
                            .arg(QFileInfo(arquivo).fileName(),
                                 QDir::toNativeSeparators(QFileInfo(arquivo).absolutePath())),
                        QString::number(erro.value()));
    }
    // May be 0, and by then an empty catalogue has already replaced the old file.
    return linhas;
}

} // namespace rq::web
