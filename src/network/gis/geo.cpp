/*
 * Finds points in the GIS database and moves a map canvas to them, for both map windows. Settings
 * become a connection in Conecta_BancoGeo, with ConectaGeoJanela adding the retry dialogue.
 * Connection codes and house numbers come from the accounts database and coordinates from the GIS
 * one, so a search asks the first for a code and the second for its point. PosicionaRequerimento
 * joins the parts: a request's saved view wins, and its address is searched only without one.
 * Missing data comes back as nullopt or false, while database failures are thrown to the caller.
 */
#include "network/gis/geo.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/erro.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace rq::gis {

namespace {

const QString kBancoGeoInvalido = QString::fromUtf8("Banco de dados do geoprocessamento inválido.");

// The name becomes a file or schema name: nothing but letters, digits and "_".
bool bancoGeoValido(const QString &banco)
{
    return !banco.isEmpty() && !banco.contains(QRegularExpression("[^A-Za-z0-9_]"));
}

// pontoDeGeo reads these three columns by position, so their order is fixed. The inner joins leave
// out connections without a map point, and the trailing space lets callers append a WHERE.
const char *const kPontoGeo =
    "SELECT COM.NRO_LIGACAO_SEM_DV, PT.X, PT.Y FROM ZUKA_V_LIG_COMERCIAL COM "
    "INNER JOIN RAMAIS_AGUA_LIGACAO RAL ON COM.NRO_LIGACAO = RAL.NRO_LIGACAO "
    "INNER JOIN Points7 PT ON RAL.OBJECT_ID_ = PT.OBJECT_ID ";

// Looks only at the first row, so the queries that feed it must do the ordering themselves.
std::optional<PontoMapa> pontoDeGeo(const db::Rows &r)
{
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &l = r.front();
    return PontoMapa{l.at(0).toLongLong(), l.at(1).toDouble(), l.at(2).toDouble()};
}

// The first point (lowest connection code) among the street's connections.
std::optional<PontoMapa> primeiroPontoRuaGeo(db::Connection &geo, db::Connection &contas, qint32 rua)
{
    const db::Rows cods = contas.query("SELECT cod_ligacao FROM " + tabContas(contas, "Usuario") +
                                           " WHERE end_imo = ? ORDER BY cod_ligacao",
                                       {rua});
    // Two databases apart: the codes go over in bound slices.
    constexpr int kFatia = 500;
    // With 1200 codes the slices are 0-499, 500-999 and 1000-1199. The codes come sorted, so the
    // first slice with a point also holds the lowest code that has one, and the rest need not be
    // asked.
    for (int i = 0; i < cods.size(); i += kFatia) {
        QStringList marcas;
        db::Binds b;
        for (int j = i; j < std::min<int>(i + kFatia, cods.size()); ++j) {
            marcas << "?";
            b << cods[j].at(0);
        }
        const std::optional<PontoMapa> p =
            pontoDeGeo(geo.query(QString(kPontoGeo) + "WHERE COM.NRO_LIGACAO_SEM_DV IN (" + marcas.join(", ") +
                                     ") ORDER BY COM.NRO_LIGACAO_SEM_DV LIMIT 1",
                                 b));
        if (p)
            return p;
    }
    return std::nullopt;
}

// condicao is joined into the SQL as it stands, so values belong in mais, whose binds follow the
// street's. The lowest matching code is returned.
std::optional<qint64> ligacaoDaRuaGeo(db::Connection &contas, qint32 rua, const QString &condicao,
                                      const db::Binds &mais)
{
    db::Binds b{rua};
    b << mais;
    const QVariant v = contas.scalar("SELECT cod_ligacao FROM " + tabContas(contas, "Usuario") +
                                         " WHERE end_imo = ? AND " + condicao + " ORDER BY cod_ligacao LIMIT 1",
                                     b);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace

ConfigGeo LeConfigGeo(int indiceVista)
{
    auto le = [](int i) { return LeControle("CONTROLE_PELVORA", i).trimmed(); };
    ConfigGeo c;
    c.servidor = le(1);
    c.banco = le(2);
    const QString s3 = le(3);
    bool ok = true;
    // An empty setting 3 is accepted, but text that is not a whole number stops the reading with
    // an error.
    if (!s3.isEmpty())
        s3.toInt(&ok);
    if (!ok)
        throw db::Error(db::ErrorKind::Other, "Type mismatch");
    le(4);
    c.usuario = le(5);
    c.senha = le(6);
    c.vista = le(indiceVista);
    return c;
}

std::unique_ptr<db::Connection> Conecta_BancoGeo(const ConfigGeo &cfg)
{
    // Starts from the application's own parameters, so a user, password or database name not
    // replaced below keeps the application's value.
    db::Params p = estado().parametrosBanco;
    if (!bancoGeoValido(cfg.banco))
        throw db::Error(db::ErrorKind::Connection, kBancoGeoInvalido);
    // An empty server setting selects a local SQLite file; otherwise the connection goes to
    // PostgreSQL on that host.
    if (cfg.servidor.isEmpty()) {
        p.backend = db::Backend::SQLite;
        // Opening a missing file would make an empty one.
        if (!QFileInfo::exists(p.sqliteFile(cfg.banco)))
            throw db::Error(db::ErrorKind::Connection,
                            QString::fromUtf8("Banco de dados do geoprocessamento não encontrado: ") + cfg.banco);
    } else {
        p.backend = db::Backend::PostgreSQL;
        p.pgHost = cfg.servidor;
        if (!cfg.usuario.isEmpty())
            p.pgUser = cfg.usuario;
        if (!cfg.senha.isEmpty())
            p.pgPassword = cfg.senha;
        if (p.pgDatabase.isEmpty())
            p.pgDatabase = cfg.banco;
    }
    auto c = std::make_unique<db::Connection>(p, cfg.banco, QString());
    c->open();
    return c;
}

std::unique_ptr<db::Connection> ConectaGeoJanela(const ConfigGeo &cfg)
{
    // Checked before the loop because trying again cannot mend a bad name.
    if (!bancoGeoValido(cfg.banco)) {
        caixa::MsgBox(kBancoGeoInvalido, caixa::Critico, "Controle de Dados");
        return nullptr;
    }
    QString anterior;
    for (;;) {
        try {
            return Conecta_BancoGeo(cfg);
        } catch (const std::exception &e) {
            const QString descricao = DescricaoFalha(e);
            int estilo = 0;
            const QString texto = MensagemErro(descricao, 0, &estilo);
            // The first failure offers its usual default button. If the retry fails with the same
            // description, Cancel becomes the default, so pressing Enter repeatedly does not loop
            // for ever.
            if (estilo == caixa::RepetirCancelar && descricao == anterior)
                estilo += 256; // the second button, Cancel, is the default
            caixa::Beep();
            // Any answer but Retry gives up, and so does a message whose style has no Retry
            // button.
            if (caixa::MsgBox(texto, estilo, "Controle de Dados") != caixa::Retry)
                return nullptr;
            anterior = descricao;
        }
    }
}

// A connection may join to several points; the lowest OBJECT_ID is taken so that the answer stays
// the same from call to call.
std::optional<PontoMapa> PontoLigacao(db::Connection &geo, qint64 codLigacao)
{
    return pontoDeGeo(geo.query(QString(kPontoGeo) +
                                    "WHERE COM.NRO_LIGACAO_SEM_DV = ? ORDER BY PT.OBJECT_ID LIMIT 1",
                                {codLigacao}));
}

// Builds SQL that pads a house number to five characters: for '42' it takes five characters of
// '0000042' from position 3, giving '00042'. Text longer than five gives NULL and so drops out of
// MAX, BETWEEN and equality.
QString NumeroImovelPadrao(const QString &coluna)
{
    const QString t = "TRIM(" + coluna + ")";
    return "CASE WHEN LENGTH(" + t + ") <= 5 THEN SUBSTR('00000' || " + t + ", LENGTH(" + t +
           ") + 1, 5) END";
}

// The sign comes before the padding: -15 gives "-00015" and 25 gives "00025". By character code
// "-" sorts before the digits, so a negative lower limit admits every padded number from 00000 up.
QString FormataNumeroCasa(qint64 n) { return n < 0 ? "-" + zeros(-n, 5) : zeros(n, 5); }

// Halves n and rounds a half to the even neighbour: 5 gives 2, 7 gives 4 and -7 gives -4. Even
// input is divided exactly, so 6 gives 3.
qint64 MetadePar(qint64 n)
{
    const qint64 h = n / 2;
    if (n % 2 == 0)
        return h;
    return h % 2 == 0 ? h : h + (n > 0 ? 1 : -1);
}

ResultadoEndereco Localiza_Endereco(db::Connection &geo, db::Connection &contas, qint32 rua, int numero)
{
    const db::Dialect &d = contas.dialect();
    // Compared by character codes, as the text order of the old server did
    // for digits and the minus sign.
    const QString padrao = d.binaryOrder(NumeroImovelPadrao("num_imo"));
    ResultadoEndereco r;
    r.numero = numero;
    QString maior;
    // Number 0 means unknown, so the search starts near the middle of the street: a highest number
    // of 00301 gives 150, and the range becomes 00130 to 00170. If the highest is not numeric,
    // such as 0012A, the number stays 0.
    if (numero == 0) {
        const QVariant m = contas.scalar("SELECT MAX(" + padrao + ") FROM " + tabContas(contas, "Usuario") +
                                             " WHERE end_imo = ?",
                                         {rua});
        if (m.isValid() && !m.isNull()) {
            maior = m.toString();
            bool ok = false;
            const qint64 n = maior.toLongLong(&ok);
            if (ok)
                r.numero = int(MetadePar(n));
        }
    }
    r.ligacao = ligacaoDaRuaGeo(contas, rua, padrao + " BETWEEN ? AND ?",
                                {FormataNumeroCasa(r.numero - 20), FormataNumeroCasa(r.numero + 20)});
    // One attempt at the highest number; then the street's first point.
    if (!r.ligacao && !maior.isEmpty())
        r.ligacao = ligacaoDaRuaGeo(contas, rua, padrao + " = ?", {maior});
    // The street's first point is used only when no connection matched. A matched connection that
    // has no map point leaves ponto empty.
    r.ponto = r.ligacao ? PontoLigacao(geo, *r.ligacao) : primeiroPontoRuaGeo(geo, contas, rua);
    return r;
}

std::optional<VistaSalva> VistaRequerimento(db::Connection &req, qint32 numRequerimento, const QString &dataRef)
{
    const db::Rows r = req.query("SELECT posicao_x, posicao_y, posicao_max_x, posicao_max_y, escala FROM " +
                                     tabReq(req, "Requerimento_posicionamento") +
                                     " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                 {numRequerimento, dataRef});
    if (r.isEmpty())
        return std::nullopt;
    const db::Row &l = r.front();
    // The column order of the SELECT must follow the fields: minimum x and y, maximum x and y,
    // then the scale.
    return VistaSalva{{l.at(0).toDouble(), l.at(1).toDouble(), l.at(2).toDouble(), l.at(3).toDouble()},
                      l.at(4).toDouble()};
}

// ON CONFLICT needs a unique key on exactly num_requerimento and data_ref_requerimento; without it
// the statement is refused.
void GravaVistaRequerimento(db::Connection &req, qint32 numRequerimento, const QString &dataRef,
                            const VistaSalva &v)
{
    // One statement: two workstations saving at once write one after the
    // other, and the last one wins.
    req.exec("INSERT INTO " + tabReq(req, "Requerimento_posicionamento") +
                 " (num_requerimento, data_ref_requerimento, posicao_x, posicao_y, posicao_max_x, posicao_max_y, "
                 "escala) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (num_requerimento, data_ref_requerimento) DO "
                 "UPDATE SET posicao_x = excluded.posicao_x, posicao_y = excluded.posicao_y, "
                 "posicao_max_x = excluded.posicao_max_x, posicao_max_y = excluded.posicao_max_y, "
                 "escala = excluded.escala",
             {numRequerimento, dataRef, v.caixa.minX, v.caixa.minY, v.caixa.maxX, v.caixa.maxY, v.escala});
}

namespace {

db::Connection &geoDoCanvas(CanvasMapa &c)
{
    if (!c.conexao())
        throw db::Error(db::ErrorKind::Connection,
                        QString::fromUtf8("Sem conexão com o banco de dados do geoprocessamento."));
    return *c.conexao();
}

} // namespace

// Sets a box 200 units wide and high around the point: x 5000 gives 4900 to 5100. desenha comes
// last because it reads the points inside the box and marks the chosen one.
void CentraCanvas(CanvasMapa &c, const PontoMapa &p, double escala)
{
    c.defineCaixa({p.x - 100, p.y - 100, p.x + 100, p.y + 100});
    c.defineEscala(escala);
    c.marcaLigacao(p.ligacao);
    c.desenha();
}

void MostraVista(CanvasMapa &c, const VistaSalva &v)
{
    c.defineCaixa(v.caixa);
    c.defineEscala(v.escala);
    // A saved view names no connection, so the mark of an earlier search is removed.
    c.marcaLigacao(std::nullopt);
    c.desenha();
}

int CentraEndereco(CanvasMapa &c, db::Connection &contas, qint32 rua, int numero)
{
    const ResultadoEndereco r = Localiza_Endereco(geoDoCanvas(c), contas, rua, numero);
    if (r.ponto) {
        CentraCanvas(c, *r.ponto, 1440);
    } else {
        // With no point found the box stays where it was; only the mark goes.
        c.marcaLigacao(std::nullopt);
        c.recompoe();
    }
    return r.numero;
}

bool PosicionaRequerimento(CanvasMapa &c, db::Connection &req, db::Connection &contas, qint32 numRequerimento,
                           const QString &dataRef)
{
    const db::Rows r = req.query("SELECT end_servico, end_num_servico FROM " + tabReq(req, "Requerimento") +
                                     " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                 {numRequerimento, dataRef});
    if (r.isEmpty())
        return false;
    if (const std::optional<VistaSalva> v = VistaRequerimento(req, numRequerimento, dataRef)) {
        // Called only for its exception: a canvas without a connection draws nothing, and the
        // request would otherwise be reported as placed.
        geoDoCanvas(c);
        MostraVista(c, *v);
        return true;
    }
    // Blank or non-numeric text converts to 0, which makes the search choose a number from the
    // street.
    CentraEndereco(c, contas, qint32(r.front().integer("end_servico")),
                   r.front().text("end_num_servico").trimmed().toInt());
    return true;
}

// Splits the displayed number back into its key: "000123.051234-7" gives 123 and "123405". The
// last digit must be present but is not part of the key; any other shape gives nullopt.
std::optional<std::pair<qint32, QString>> ChaveNumeroTexto(const QString &texto)
{
    static const QRegularExpression forma(R"(^(\d{6})\.(\d{2})(\d{4})-\d$)");
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair{m.captured(1).toInt(), m.captured(3) + m.captured(2)};
}

QString ArquivoImagemReq(qint32 numRequerimento, const QString &dataRef, const QString &extensao)
{
    return QDir(estado().DirExe_Requerimento).filePath("ImgREQ_" + zeros(numRequerimento, 6) + dataRef + extensao);
}

QString ArquivoImagemLocalizacao(const QString &extensao)
{
    return QDir(estado().DirExe_Contas).filePath("ImgLocUsu" + extensao);
}

// Replaces the whole table with one row, so the caller must hold the ctrl_temporario lock. The
// delete and insert share a transaction, and the row's index is the text 0000000001.
void PreencheTemporarioMapa(db::Connection &c, qint64 codLigacao, const QString &arquivo, const QByteArray &bytes)
{
    db::Transaction t(c);
    c.exec("DELETE FROM " + tabContas(c, "TEMPORARIO"));
    c.exec("INSERT INTO " + tabContas(c, "TEMPORARIO") + " (Indice, valor06, campo12, Memo07) VALUES (?, ?, ?, ?)",
           {zeros(1, 10), codLigacao, arquivo, bytes});
    t.commit();
}

} // namespace rq::gis
