#pragma once
// Each area of the system declares its tables in a function of its own
// (file tabelas_<area>.cpp); the registry runs them all. A table declared
// by several areas holds the union of their columns.

#include "schema/esquema.h"

namespace schema {

using AreaTabelas = void (*)(Registro &);
using AreaDados = void (*)(db::Connection &contas, db::Connection &requerim);

void tabelasContas(Registro &r);      // the accounts database as a whole
void tabelasRequerim(Registro &r);    // the request database as a whole
void tabelasOutros(Registro &r);      // integration, remote work-order, web-file and GIS databases
void tabelasLocal(Registro &r);       // local settings file and integration database
void tabelasShell(Registro &r);       // start-up
void tabelasRelatorios(Registro &r);  // reports and work tables
void tabelasCodigos(Registro &r);     // payment codes and registered slips
void tabelasBusca(Registro &r);       // search dialogs
void tabelasMensagens(Registro &r);   // integration payments and customer messages
void tabelasRegras(Registro &r);      // shared request rules
void linhasContas(Registro &r);       // reference rows, settings and marks of the accounts database
void funcoesContas(Registro &r);      // the accounts database's diagnostics view and its server functions
void funcoesServidor(Registro &r);    // server functions and triggers the upgrade chain makes

// Reference rows a fresh database needs.
void dadosBase(db::Connection &contas, db::Connection &requerim);
void dadosCodigos(db::Connection &contas, db::Connection &requerim); // registered-slip counter
void indicesBusca(db::Connection &contas, db::Connection &requerim); // the registry's search indexes (IndiceBusca)
void linhasDeclaradas(db::Connection &contas, db::Connection &requerim); // every row the registry declares
// The same for one database, each where it is missing.
void indicesBuscaDe(db::Connection &c, Banco banco);
// Search indexes of earlier installations that nothing reads any more: the
// upgrade drops them where they are (each as it was made).
QVector<IndiceBusca> indicesBuscaRetirados(Banco banco);

inline QVector<AreaTabelas> areasDeTabelas()
{
    return {tabelasContas, tabelasRequerim, tabelasOutros, tabelasLocal, tabelasShell, tabelasRelatorios,
            tabelasCodigos, tabelasBusca, tabelasMensagens, tabelasRegras, linhasContas, funcoesContas, funcoesServidor};
}
inline QVector<AreaDados> areasDeDados() { return {dadosBase, dadosCodigos, linhasDeclaradas, indicesBusca}; }

} // namespace schema
