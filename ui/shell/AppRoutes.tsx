import { Route, Routes } from 'react-router-dom';
import { useAuth } from '../contexts/AuthContext';
import { useAppSettings } from '../contexts/AppSettingsContext';
import SetupWizard from '../pages/setup/SetupWizard';
import { LoginRoute } from './LoginRoute';
import { MainLayout } from './MainLayout';
import { NotFoundPage } from './NotFoundPage';
import { ProtectedRoute } from './ProtectedRoute';
import { LayoutProviders, pageRoutes } from './routes';

/** Nothing while loading, the setup wizard until setup is complete, else the routes. */
export function AppRoutes() {
  const auth = useAuth();
  const { isLoading, isSetupComplete } = useAppSettings();

  if (auth.isLoading || isLoading) return null;
  if (!isSetupComplete) return <SetupWizard />;

  return (
    <Routes>
      <Route path="/login" element={<LoginRoute />} />
      <Route
        element={
          <ProtectedRoute>
            <LayoutProviders>
              <MainLayout />
            </LayoutProviders>
          </ProtectedRoute>
        }
      >
        {pageRoutes
          .filter((route) => route.page !== null)
          .map((route) => (
            <Route
              key={route.path}
              path={route.path}
              element={
                route.roles ? <ProtectedRoute allowedRoles={route.roles}>{route.page}</ProtectedRoute> : route.page
              }
            />
          ))}
      </Route>
      <Route path="*" element={<NotFoundPage />} />
    </Routes>
  );
}

export default AppRoutes;
