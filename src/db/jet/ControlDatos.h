// A data-source control: a form control bound to a database, reached through its four members.
// This one opens its database and recordset on Refresh; a window may derive from it to show them.
#pragma once

#include <QString>
#include <memory>

namespace jet {

class Database;
class Recordset;

class Data {
public:
    virtual ~Data();

    QString Connect() const { return conexion_; }
    void SetConnect(const QString& conexion) { conexion_ = conexion; }
    QString DatabaseName() const { return baseDatos_; }
    void SetDatabaseName(const QString& ruta) { baseDatos_ = ruta; }
    QString RecordSource() const { return origen_; }
    void SetRecordSource(const QString& origen) { origen_ = origen; }
    // Opens DatabaseName with Connect and a recordset on RecordSource; engine errors raise.
    virtual void Refresh();

    const std::shared_ptr<jet::Recordset>& Recordset() const { return recordset_; }

private:
    QString conexion_, baseDatos_, origen_;
    std::shared_ptr<Database> database_;
    std::shared_ptr<jet::Recordset> recordset_;
};

} // namespace jet
