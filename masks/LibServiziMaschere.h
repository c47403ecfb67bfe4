#pragma once

// The mask engine's services to the layers below it: run once at start, it puts the browse grid
// behind the selection grids that the taxpayer panel and the field objects ask of ServiziEsterni(),
// and its grids, selection and search windows behind those of the table administration windows.

void InstallaServiziMaschere();
