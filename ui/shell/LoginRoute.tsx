import { Navigate } from 'react-router-dom';
import { useAuth } from '../contexts/AuthContext';
import LoginPage from '../pages/auth/LoginPage';

/**
 * The sign-in page for nobody signed in; a signed-in user goes to the
 * dashboard, or back to the page their ended session was on.
 */
export function LoginRoute() {
  const { isAuthenticated, isLoading, homeRoute } = useAuth();
  if (isLoading) return null;
  if (isAuthenticated) return <Navigate to={homeRoute} replace />;
  return <LoginPage />;
}

export default LoginRoute;
