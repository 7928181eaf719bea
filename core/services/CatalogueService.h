#pragma once
// The catalogue of database objects, the database version and the import
// rules, made after the login.
#include <memory>

class CatalogueService {
public:
    virtual ~CatalogueService() = default;
    virtual void CreateImportRules() = 0;
    virtual void LoadDatabaseCatalogue() = 0;
};

class CatalogueStandIn : public CatalogueService {
public:
    void CreateImportRules() override {}
    void LoadDatabaseCatalogue() override {}
};

namespace Services {
CatalogueService& Catalogue();
std::unique_ptr<CatalogueService> Install(std::unique_ptr<CatalogueService> service);
}
